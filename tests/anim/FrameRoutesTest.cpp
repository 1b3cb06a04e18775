// Animations through transkit's routes to GIF and to the types of one image:
// a GIF re-encoded, an APNG or a WebP written as GIF keep every frame (counted
// by identify, composed by the kit's own --via kmed --compose and by Pillow);
// a GIF of one image keeps its route through the bitmap stream; an animation
// made one image is told once per file and counted by convert's report; a GIF
// re-encoded with settings that change no pixel is never written larger.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <unistd.h>

#include "AnimSupport.h"

namespace {

// Pillow, the peer: whether the frames of the first file look as those of
// the others ("same" when they do, else the first difference).
const std::string kPeer = "/usr/bin/python3 '" + SourcePath("tests/png/apng_frames.py") + "' ";

std::string Fixture(const std::string& name)
{
	return SourcePath("tests/fixtures/gif/" + name);
}

class FrameRoutesTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fDir = MakeTempDir("frame-routes");
		ASSERT_FALSE(fDir.empty());
	}

	// Runs script in the scratch directory with $T naming transkit and a
	// settings directory of its own; standard error is left in .err.
	CommandResult Run(const std::string& script)
	{
		std::string command = "cd '" + fDir + "' && export XDG_CONFIG_HOME=\"$PWD\" T='"
			+ TRANSKIT_BINARY + "' && { " + script + "; } 2>.err";
		CommandResult result = RunShell(command);
		result.err = Text(".err");
		return result;
	}

	std::string Text(const std::string& name) const
	{
		std::ifstream in(fDir + "/" + name, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

	std::vector<uint8> Bytes(const std::string& name) const
	{
		return ReadFileBytes(fDir + "/" + name);
	}

	bool Exists(const std::string& name) const
	{
		return access((fDir + "/" + name).c_str(), F_OK) == 0;
	}

	// The frames identify tells, -1 when it tells none.
	int Frames(const std::string& name)
	{
		CommandResult told = Run("$T identify '" + name + "'");
		std::smatch match;
		if (told.exitCode != 0
			|| !std::regex_search(told.out, match, std::regex(", (\\d+) frames,")))
			return -1;
		return std::stoi(match[1]);
	}

	// The composed frames of a file as the kit writes them (--via kmed
	// --compose), as pictures.
	std::vector<Picture> Composed(const std::string& name, const std::string& tag)
	{
		std::vector<Picture> frames;
		CommandResult made = Run("mkdir -p " + tag
			+ " && $T translate --to png --via kmed --compose '" + name + "' " + tag + "/f.png");
		EXPECT_EQ(made.exitCode, 0) << made.err;
		for (int i = 1;; i++) {
			char file[32];
			snprintf(file, sizeof(file), "/f-%04d.png", i);
			if (!Exists(tag + file))
				break;
			frames.push_back(ReadPngFile(fDir + "/" + tag + file));
		}
		return frames;
	}

	// Every composed frame of output looks as input's: through the kit and
	// through Pillow.
	void ExpectSameFrames(const std::string& output, const std::string& input)
	{
		std::vector<Picture> got = Composed(output, "got.frames");
		std::vector<Picture> wanted = Composed(input, "wanted.frames");
		Run("rm -r got.frames wanted.frames");
		ASSERT_GT(got.size(), 0u) << output;
		ASSERT_EQ(got.size(), wanted.size()) << output;
		for (size_t i = 0; i < got.size(); i++) {
			std::string where;
			EXPECT_TRUE(LooksTheSame(got[i], wanted[i], &where))
				<< output << " frame " << i << ": " << where;
		}
		CommandResult peer = Run(kPeer + "looks '" + output + "' '" + input + "'");
		EXPECT_EQ(peer.exitCode, 0) << output << ": " << peer.out << peer.err;
	}

	std::string fDir;
};

TEST_F(FrameRoutesTest, TheReviewsCommandsKeepEveryFrame)
{
	// The first two commands of the review, on real animations.
	ASSERT_EQ(Run("cp '" + Fixture("dijit-loading.gif") + "' tux.gif && mkdir anims && cp '"
				  + Fixture("dijit-loading.gif") + "' anims/a.gif && cp '"
				  + SourcePath("samples/animated.gif") + "' anims/b.gif")
				  .exitCode,
		0);
	CommandResult translated = Run("$T translate --to gif --set palette=best tux.gif out.gif");
	ASSERT_EQ(translated.exitCode, 0) << translated.err;
	EXPECT_EQ(translated.err, "");
	EXPECT_EQ(Frames("tux.gif"), 4);
	EXPECT_EQ(Frames("out.gif"), 4);
	ExpectSameFrames("out.gif", "tux.gif");

	CommandResult converted = Run("$T convert --to gif --set palette=optimized -o out/ anims/");
	ASSERT_EQ(converted.exitCode, 0) << converted.err;
	for (const char* name : {"a.gif", "b.gif"}) {
		EXPECT_EQ(Frames(std::string("out/") + name), Frames(std::string("anims/") + name)) << name;
		ExpectSameFrames(std::string("out/") + name, std::string("anims/") + name);
	}
	// The loop count and the running time go with the frames.
	CommandResult told = Run("$T identify anims/b.gif out/b.gif");
	ASSERT_EQ(told.exitCode, 0);
	std::smatch input;
	std::smatch output;
	const std::string tail = "(loops[^\n]*)\n";
	ASSERT_TRUE(std::regex_search(told.out, input, std::regex("anims/b.gif: .*" + tail)));
	ASSERT_TRUE(std::regex_search(told.out, output, std::regex("out/b.gif: .*" + tail)));
	EXPECT_EQ(output[1], input[1]);
}

TEST_F(FrameRoutesTest, AGifOfOneImageKeepsTheBitmapRouteAndAPlainCopyStaysACopy)
{
	const std::string still = Fixture("cmake-logo.gif");
	CommandResult run = Run("$T translate --to gif --set palette=optimized '" + still
		+ "' direct.gif && $T translate --to bits '" + still
		+ "' still.bits && $T translate --to gif --set palette=optimized still.bits via-bits.gif"
		  " && $T translate --to gif '"
		+ Fixture("dijit-loading.gif") + "' copy.gif");
	ASSERT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(Bytes("direct.gif"), Bytes("via-bits.gif"));
	EXPECT_EQ(Bytes("copy.gif"), ReadFileBytes(Fixture("dijit-loading.gif")));
}

TEST_F(FrameRoutesTest, AnApngAndAWebpReachGifWithTheirFrames)
{
	// Both made from the sample animation; the WebP writer joins frames that
	// show the same, so each GIF is compared with its own source.
	CommandResult made = Run("cp '" + SourcePath("samples/animated.gif")
		+ "' anim.gif && $T translate --to apng anim.gif anim.png"
		  " && $T translate --to webp --set lossless=true anim.gif anim.webp");
	ASSERT_EQ(made.exitCode, 0) << made.err;
	for (const char* source : {"anim.png", "anim.webp"}) {
		const std::string output = std::string(source) + ".gif";
		CommandResult run = Run(
			"$T translate --to gif --set palette=optimized " + std::string(source) + " " + output);
		ASSERT_EQ(run.exitCode, 0) << source << ": " << run.err;
		EXPECT_GT(Frames(source), 1) << source;
		EXPECT_EQ(Frames(output), Frames(source)) << source;
		ExpectSameFrames(output, source);
	}
}

TEST_F(FrameRoutesTest, AnAnimationMadeOneImageIsToldOncePerFileAndCounted)
{
	CommandResult made = Run("mkdir in && cp '" + Fixture("dijit-loading.gif")
		+ "' in/a.gif && cp '" + SourcePath("samples/animated.gif") + "' in/b.gif && cp '"
		+ Fixture("cmake-logo.gif") + "' in/c.gif && $T translate --to apng in/b.gif in/d.png");
	ASSERT_EQ(made.exitCode, 0) << made.err;

	// translate: the composite stays (bytes as the still route gives them),
	// with one line naming the file.
	struct Case {
		std::string arguments;
		std::string warning;  // "" for none
	};
	const std::string told = " frames became one image; --via kmed or an animated type (gif, "
							 "apng, webp) keeps them\n";
	const Case cases[] = {
		{"--to png in/a.gif a.png", "transkit: in/a.gif: 4" + told},
		{"--to bits in/b.gif b.bits", "transkit: in/b.gif: 4" + told},
		{"--to xpm in/d.png d.xpm", "transkit: in/d.png: 4" + told},
		// The add-on's own note first.
		{"--to jpeg in/a.gif a.jpg",
			"transkit: in/a.gif: JPEG has no transparency: transparent pixels composed onto "
			"255,255,255\ntranskit: in/a.gif: 4"
				+ told},
		{"--to png in/c.gif c.png", ""},
		{"--to apng in/a.gif a-anim.png", ""},
		{"--to png --via kmed in/a.gif frames.png", ""},
	};
	for (const Case& test : cases) {
		CommandResult run = Run("$T translate " + test.arguments);
		EXPECT_EQ(run.exitCode, 0) << test.arguments << ": " << run.err;
		EXPECT_EQ(run.err, test.warning) << test.arguments;
	}

	CommandResult converted = Run("$T convert --to xpm -o out --report report.json in");
	EXPECT_EQ(converted.exitCode, 0) << converted.err;
	for (const char* name : {"a.gif", "b.gif", "d.png"}) {
		const std::string line = std::string("transkit: in/") + name + ": 4" + told;
		size_t at = converted.err.find(line);
		EXPECT_NE(at, std::string::npos) << converted.err;
		EXPECT_EQ(converted.err.find(line, at + 1), std::string::npos) << converted.err;
	}
	EXPECT_EQ(converted.err.find("transkit: in/c.gif:"), std::string::npos) << converted.err;
	EXPECT_NE(converted.err.find("4 files: 4 converted, 0 skipped, 0 failed (3 animations became "
								 "one image)\n"),
		std::string::npos)
		<< converted.err;
	const std::string report = Text("report.json");
	for (const char* name : {"a.gif", "b.gif", "d.png"}) {
		EXPECT_TRUE(std::regex_search(report,
			std::regex(std::string("\"input\":\"in/") + name
				+ "\".*\"incomplete\":false,\"flattened\":true,\"kept\":false\\}")))
			<< name << ": " << report;
	}
	EXPECT_TRUE(std::regex_search(report,
		std::regex("\"input\":\"in/c.gif\".*\"incomplete\":false,\"flattened\":false,")))
		<< report;
	EXPECT_NE(report.find("\"flattened\":3,\"kept\":0}}"), std::string::npos) << report;
}

TEST_F(FrameRoutesTest, AGifReencodedWithoutChangingAPixelIsNeverLarger)
{
	// Our writer makes the 687-byte loading animation larger (its images
	// share one global table the writer gives each image on its own), and
	// the logo smaller.
	const std::string larger = Fixture("dijit-loading.gif");
	const std::string smaller = Fixture("cmake-logo.gif");
	CommandResult run = Run("$T translate -v --reencode '" + larger
		+ "' kept.gif && $T translate --to gif --set palette=optimized '" + larger
		+ "' named.gif && $T translate --reencode '" + smaller + "' logo.gif");
	ASSERT_EQ(run.exitCode, 0) << run.err;
	const std::vector<uint8> input = ReadFileBytes(larger);
	// A palette named changes pixels: its larger result is written.
	ASSERT_GT(Bytes("named.gif").size(), input.size());
	EXPECT_EQ(Bytes("kept.gif"), input);
	EXPECT_NE(run.err.find(larger + ": re-encoded it would be larger than its own "
				  + std::to_string(input.size()) + " bytes, which were written instead\n"),
		std::string::npos)
		<< run.err;
	// A --max-output that the input fits under leaves room for it, while one
	// it does not fit under fails as any output over it does.
	CommandResult room = Run("$T translate --reencode --max-output " + std::to_string(input.size())
		+ " '" + larger + "' room.gif && ! $T translate --reencode " + "--max-output "
		+ std::to_string(input.size() - 1) + " '" + larger + "' tight.gif");
	EXPECT_EQ(room.exitCode, 0) << room.err;
	EXPECT_EQ(Bytes("room.gif"), input);
	EXPECT_NE(room.err.find("--max-output"), std::string::npos) << room.err;
	EXPECT_FALSE(Exists("tight.gif"));
	const size_t logo = ReadFileBytes(smaller).size();
	EXPECT_LT(Bytes("logo.gif").size(), logo);
	ExpectSameFrames("logo.gif", smaller);

	CommandResult converted = Run("mkdir in && cp '" + larger + "' '" + smaller
		+ "' in/ && $T convert --reencode --to gif -o out --report report.json in");
	ASSERT_EQ(converted.exitCode, 0) << converted.err;
	EXPECT_EQ(Bytes("out/dijit-loading.gif"), input);
	const std::string report = Text("report.json");
	EXPECT_TRUE(std::regex_search(report,
		std::regex("\"input\":\"in/dijit-loading.gif\".*\"bytes_out\":"
			+ std::to_string(input.size()) + ",.*\"kept\":true\\}")))
		<< report;
	EXPECT_TRUE(
		std::regex_search(report, std::regex("\"input\":\"in/cmake-logo.gif\".*\"kept\":false\\}")))
		<< report;
}

// With the optimizer, the same: every frame kept and shown the same, never
// larger than the input, and on real animations smaller than it (the loading
// animation, which the plain writer makes larger, too); one of more colours
// than a table holds is written by the plain writer, exact all the same.
TEST_F(FrameRoutesTest, AGifOptimizedKeepsEveryFrameAndIsNeverLarger)
{
	const std::string pixbuf = kPixbufTests;
	for (const std::string& input : {Fixture("dijit-loading.gif"), pixbuf + "/aero.gif",
			 pixbuf + "/1_partyanimsm2.gif", Fixture("ckeditor-omg-smile.gif")}) {
		SCOPED_TRACE(input);
		CommandResult run = Run("rm -f out.gif && $T translate -v --set optimize=3 '" + input
			+ "' out.gif && $T translate --reencode '" + input + "' plain.gif");
		ASSERT_EQ(run.exitCode, 0) << run.err;
		const size_t size = ReadFileBytes(input).size();
		EXPECT_LE(Bytes("out.gif").size(), size);
		EXPECT_LE(Bytes("out.gif").size(), Bytes("plain.gif").size());
		EXPECT_EQ(Frames("out.gif"), Frames(input));
		ExpectSameFrames("out.gif", input);
		if (input.find("smile") == std::string::npos) {
			EXPECT_LT(Bytes("out.gif").size(), size);
		}
	}
}

// A valid animation of ten frames, from the add-on's own writer, whose
// seventh image's LZW data is then overwritten with codes beyond its table.
std::vector<uint8> BrokenSeventhFrame()
{
	std::vector<Picture> frames;
	std::vector<uint32> times;
	for (uint32 i = 0; i < 10; i++) {
		Picture picture{8, 8, std::vector<uint8>(8 * 8 * 4, 255)};
		for (uint32 x = 0; x <= i % 8; x++)
			picture.rgba[(size_t(i % 8) * 8 + x) * 4] = uint8(20 * i);
		frames.push_back(picture);
		times.push_back(10 * (i + 1));
	}
	LoadedAddOn wicket("Wicket");
	BMessage settings;
	settings.AddInt32("palette", 2);
	Translated gif = TranslateWith(wicket, KmedOf(8, 8, frames, times), FourCC("kmed"),
		FourCC("GIF "), &settings);
	if (gif.status != B_OK)
		return {};
	std::vector<uint8>& bytes = gif.bytes;
	size_t at = 13;
	if (bytes[10] & 0x80)
		at += 3 * (size_t(2) << (bytes[10] & 7));
	int image = 0;
	while (at < bytes.size() && bytes[at] != 0x3B) {
		bool broken = false;
		if (bytes[at] == 0x21) {
			at += 2;
		} else {
			const uint8 flags = bytes[at + 9];
			at += 10;
			if (flags & 0x80)
				at += 3 * (size_t(2) << (flags & 7));
			at++;  // the LZW minimum code size
			broken = image++ == 6;
		}
		while (at < bytes.size() && bytes[at] != 0) {
			const size_t length = bytes[at];
			if (broken)
				std::fill_n(bytes.begin() + ptrdiff_t(at + 1), length, 0xFF);
			at += length + 1;
		}
		at++;
	}
	return image == 10 ? bytes : std::vector<uint8>{};
}

// count images of one black pixel at (0, 0) on a 1 x 1 screen, with zero
// delays and a table of 2 colours.
std::vector<uint8> OnePixelFrames(uint32 count)
{
	std::vector<uint8> bytes
		= {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
	for (uint32 i = 0; i < count; i++) {
		// A graphic control block of delay 0, the descriptor, and the codes
		// clear, 0, end of information at 3 bits each.
		const uint8 image[]
			= {0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
		bytes.insert(bytes.end(), std::begin(image), std::end(image));
	}
	bytes.push_back(0x3B);
	return bytes;
}

TEST_F(FrameRoutesTest, HostileAnimationsGetTodaysStatusOnEveryRouteAndLeaveNoFile)
{
	const struct {
		const char* name;
		std::vector<uint8> bytes;
		int frames;
	} cases[] = {
		{"broken.gif", BrokenSeventhFrame(), 10},
		{"many.gif", OnePixelFrames(10001), 10001},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		ASSERT_FALSE(test.bytes.empty());
		const std::string name = test.name;
		WriteFileBytes(fDir + "/" + name, test.bytes);
		EXPECT_EQ(Frames(name), test.frames);
		// Today's status: the still route's, through the bitmap stream.
		CommandResult still = Run("$T translate --to bits " + name + " out.bits");
		ASSERT_EQ(still.exitCode, 1) << still.err;
		std::smatch status;
		ASSERT_TRUE(std::regex_search(still.err, status, std::regex("B_[A-Z_]+ \\(0x[0-9A-F]+\\)")))
			<< still.err;
		for (const std::string& arguments :
			{"translate --to gif --set palette=optimized " + name + " out.gif",
				"translate --reencode " + name + " out.gif",
				"translate --to webp " + name + " out.webp",
				"convert --to gif --set palette=best -o out " + name}) {
			CommandResult run = Run("$T " + arguments);
			EXPECT_EQ(run.exitCode, 1) << arguments << ": " << run.err;
			EXPECT_NE(run.err.find(name + ": "), std::string::npos) << arguments << ": " << run.err;
			EXPECT_NE(run.err.find(status[0]), std::string::npos) << arguments << ": " << run.err;
		}
		for (const std::string& output : {std::string("out.bits"), std::string("out.gif"),
				 std::string("out.webp"), "out/" + name})
			EXPECT_FALSE(Exists(output)) << output;
	}
}

}  // namespace
