// The animation routes (transkit animate, translate --via kmed with and
// without --compose) hold a frame or two, not all of them: the animated
// bitmap stream between the add-ons goes to a temporary file once it is
// large, so a run of many frames fits in an address space that a few frames
// fill, and a temporary file that cannot be written is a failure that names
// it and says why.
#include <gtest/gtest.h>

#include <filesystem>

#include "BitmapHeaderBytes.h"
#include "CliSupport.h"

namespace {

// Frames of 1024 x 1024 (4 MiB of pixels each) in two colours, so every
// frame of the animation differs from the one before all over and each
// frame of the animated bitmap stream is the whole screen.
constexpr uint32 kSide = 1024;
constexpr int kFrames = 32;

class AnimationSpool : public CliTest {
protected:
	void SetUp() override
	{
		CliTest::SetUp();
		const uint32 bytes = 4 * kSide * kSide;
		const std::string header
			= BitmapHeaderBytes(0, 0, kSide - 1, kSide - 1, 4 * kSide, 0x2008, bytes);
		std::string green;
		std::string red;
		for (uint32 i = 0; i < kSide * kSide; i++) {
			green += std::string("\x20\xC0\x10\xFF", 4);
			red += std::string("\x50\x10\xF0\xFF", 4);
		}
		File("a.bits", header + green);
		File("b.bits", header + red);
		for (int i = 0; i < kFrames; i++)
			fFrameArguments += " '" + Path(i % 2 == 0 ? "a.bits" : "b.bits") + "'";
		fAnimation = Path("whole.gif");
	}

	// The frames and outputs take tens of MiB: they go with the test.
	void TearDown() override
	{
		std::error_code ignored;
		std::filesystem::remove_all(fDir, ignored);
	}

	// The animation of the frames, made without any cap.
	void MakeAnimation()
	{
		CommandResult made = RunShell("export XDG_CONFIG_HOME=$PWD; $TRANSKIT animate"
				+ fFrameArguments + " whole.gif",
			fDir);
		ASSERT_EQ(made.exitCode, 0) << made.err;
	}

	std::string fFrameArguments;
	std::string fAnimation;
};

TEST_F(AnimationSpool, ManyLargeFramesFitWhereAFewWouldFillMemory)
{
	if (kAddressSanitizer)
		GTEST_SKIP() << "an address-space limit does not suit the sanitizer";
	ASSERT_EQ(RunShell("mkdir free capped", fDir).exitCode, 0);
	MakeAnimation();
	// 100 MB of address space: 32 frames of 4 MiB held at once (or their
	// stream) do not fit, one or two at a time do.
	struct Route {
		const char* name;
		std::string arguments;
		std::vector<std::string> outputs;
	};
	std::vector<std::string> pngs;
	std::vector<std::string> composed = {"c.json"};
	for (int i = 1; i <= kFrames; i++) {
		char name[32];
		snprintf(name, sizeof(name), "-%04d.png", i);
		pngs.push_back(std::string("v") + name);
		composed.push_back(std::string("c") + name);
	}
	const std::vector<Route> routes = {
		{"animate", "animate" + fFrameArguments + " out.gif", {"out.gif"}},
		{"--via kmed", "translate --to png --via kmed '" + fAnimation + "' v.png", pngs},
		{"--compose", "translate --to png --via kmed --compose '" + fAnimation + "' c.png",
			composed},
	};
	for (const Route& route : routes) {
		CommandResult free
			= RunShell("export XDG_CONFIG_HOME=$PWD; $TRANSKIT " + route.arguments, fDir + "/free");
		ASSERT_EQ(free.exitCode, 0) << route.name << ": " << free.err;
		CommandResult capped = RunShell("export XDG_CONFIG_HOME=$PWD; ulimit -v 100000; $TRANSKIT "
				+ route.arguments,
			fDir + "/capped");
		EXPECT_EQ(capped.exitCode, 0) << route.name << ": " << capped.err;
		EXPECT_EQ(capped.err, "") << route.name;
		EXPECT_EQ(capped.out, free.out) << route.name;
		// Every frame of the stream is the whole screen: the stream really
		// is 32 x 4 MiB.
		if (route.outputs.size() > 1) {
			EXPECT_NE(free.out.find("32 frames on a 1024 x 1024 screen\n"), std::string::npos);
			EXPECT_NE(free.out.find("frame 32: 1024 x 1024 at (0, 0)"), std::string::npos)
				<< free.out;
		}
		for (const std::string& output : route.outputs) {
			std::string made = Contents(fDir + "/free/" + output);
			EXPECT_FALSE(made.empty()) << route.name << ": " << output;
			EXPECT_TRUE(Contents(fDir + "/capped/" + output) == made)
				<< route.name << ": " << output << " differs under the cap";
		}
	}
}

TEST_F(AnimationSpool, ATemporaryFileThatCannotBeWrittenIsNamedWithItsStatus)
{
	// A temporary directory on a file system of 1 MiB, in a mount namespace
	// of this run's own.
	ASSERT_EQ(RunShell("mkdir small run", fDir).exitCode, 0);
	if (RunShell("unshare -rm sh -c 'mount -t tmpfs -o size=1m none small'", fDir).exitCode != 0)
		GTEST_SKIP() << "needs unshare and a tmpfs mount in a user namespace";
	MakeAnimation();
	const std::string small = fDir + "/small";
	const std::string full = "no space left on the device: B_DEVICE_FULL (0x80006007)\n";
	struct Case {
		const char* name;
		std::string arguments;
		std::string message;
	};
	const std::vector<Case> cases = {
		{"animate", "animate" + fFrameArguments + " keep.gif",
			"transkit: a temporary file in " + small + ": cannot write: " + full},
		{"--via kmed", "translate --to png --via kmed '" + fAnimation + "' keep.png",
			"transkit: a temporary file in " + small + ": cannot write: " + full},
		// The composed frames go through the host's temporary the same way.
		{"--compose", "translate --to png --via kmed --compose '" + fAnimation + "' keep.png",
			"transkit: a temporary file in " + small + ": cannot write: " + full},
	};
	for (const Case& test : cases) {
		ASSERT_EQ(
			RunShell("rm -f * && printf old >keep.gif && printf old >keep-0001.png", fDir + "/run")
				.exitCode,
			0);
		CommandResult result = RunShell("export XDG_CONFIG_HOME=$PWD; unshare -rm sh -c 'mount -t "
										"tmpfs -o size=1m none ../small && TMPDIR=\"$0\" exec "
										"\"$@\"' '"
				+ small + "' $TRANSKIT " + test.arguments,
			fDir + "/run");
		EXPECT_EQ(result.exitCode, 1) << test.name;
		EXPECT_EQ(result.err, test.message) << test.name;
		// What was there stays; nothing new is left behind.
		EXPECT_EQ(Contents(fDir + "/run/keep.gif"), "old") << test.name;
		EXPECT_EQ(Contents(fDir + "/run/keep-0001.png"), "old") << test.name;
		EXPECT_EQ(RunShell("ls", fDir + "/run").out, "keep-0001.png\nkeep.gif\n") << test.name;
	}
}

}  // namespace
