// What OUT's name says: the type its extension names stands for a missing
// --to and must agree with a given one, and animate does not write over a
// file that is not its to replace.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "CliSupport.h"

namespace {

// Each test puts small inputs in the fixture's directory, runs the program through RunTranskit,
// then compares the exit code, the message and the bytes on disk. A refusal must exit with 2,
// print its whole message and leave the directory's listing as it was. Accepted runs exit with 0
// and are checked mostly by the first bytes of OUT, since these tell the type written whatever the
// name says. The animate test gets its frames from Png, which itself relies on translate working.
class OutputName : public CliTest {
protected:
	// A PNG made from the small bitmap.
	std::string Png(const std::string& name)
	{
		std::string bits = File(name + ".source", SmallBits());
		// --to is given because a name may have no extension, as "f02" below, and translate would
		// then refuse it.
		CommandResult made = RunTranskit({"translate", "--to", "png", bits, Path(name)});
		// EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
		// returning a string cannot do.
		EXPECT_EQ(made.exitCode, 0) << made.err;
		unlink(bits.c_str());
		return Path(name);
	}
};

}  // namespace

TEST_F(OutputName, TranslateTakesTheTypeFromOutsExtension)
{
	std::string bits = File("in.bits", SmallBits());
	// Each OUT is paired with the bytes its contents must begin with. Upper case counts as lower
	// case does, and in the last row the extension comes from the file's own name, not from the
	// ".gif" of its directory.
	const std::vector<std::pair<std::string, std::string>> named = {
		{"out.xpm", "/* XPM */"},
		{"OUT.GIF", "GIF89a"},
		{"out.png", "\x89PNG"},
		{"out.jpeg", "\xFF\xD8\xFF"},
		{"out.JPG", "\xFF\xD8\xFF"},
		{"dir.gif/out.bits", "bits"},
	};
	ASSERT_EQ(mkdir(Path("dir.gif").c_str(), 0777), 0);
	for (const auto& [name, magic] : named) {
		SCOPED_TRACE(name);
		CommandResult result = RunTranskit({"translate", bits, Path(name)});
		EXPECT_EQ(result.exitCode, 0) << result.err;
		EXPECT_EQ(Contents(Path(name)).substr(0, magic.size()), magic);
	}
	// Standard output, no extension, an extension no type has, a hidden
	// file's name: --to is needed as before.
	for (const std::string& out : {std::string("-"), Path("out"), Path("out.tiff"), Path(".gif")}) {
		SCOPED_TRACE(out);
		CommandResult result = RunTranskit({"translate", bits, out});
		EXPECT_EQ(result.exitCode, 2);
		EXPECT_EQ(result.err, "transkit: --to is required\nsee 'transkit translate --help'\n");
		// For "-" this shows that no picture bytes were streamed before the refusal.
		EXPECT_EQ(result.out, "");
	}
	EXPECT_EQ(access(Path("out").c_str(), F_OK), -1);
}

TEST_F(OutputName, AnExtensionThatNamesAnotherTypeThanToNeedsForce)
{
	std::string bits = File("in.bits", SmallBits());
	std::string kept = File("kept.png", "what the user had");
	std::string gif = SourcePath("tests/fixtures/gif/dijit-loading.gif");
	// The command line without OUT, then OUT, then the part of the message that differs between
	// cases.
	struct Case {
		std::vector<std::string> arguments;
		std::string out;
		std::string problem;
	};
	// OUT exists in the cases that use kept and does not in the others: the names alone are enough
	// for the refusal.
	const std::vector<Case> cases = {
		{{"translate", "--to", "gif", bits}, kept,
			"OUT '" + kept + "' is named as PNG but --to asks for GIF"},
		{{"translate", "-t", "xpm", bits}, Path("new.gif"),
			"OUT '" + Path("new.gif") + "' is named as GIF but --to asks for XPM"},
		{{"translate", "--to", "png", "--via", "kmed", gif}, Path("f.gif"),
			"OUT '" + Path("f.gif") + "' is named as GIF but --to asks for PNG"},
		{{"animate", "--to", "gif", bits}, kept,
			"OUT '" + kept + "' is named as PNG but --to asks for GIF"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::PrintToString(test.arguments));
		std::vector<std::string> arguments = test.arguments;
		arguments.push_back(test.out);
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 2);
		// arguments[0] is the subcommand, so the hint must name translate or animate, whichever
		// was run.
		EXPECT_EQ(result.err,
			"transkit: " + test.problem + " (--force writes it all the same)\nsee 'transkit "
				+ arguments[0] + " --help'\n");
		EXPECT_EQ(Listing(), (std::set<std::string>{"in.bits", "kept.png"}));
	}
	EXPECT_EQ(Contents(kept), "what the user had");

	// --force, a code that is the extension's type, --to 0: written.
	CommandResult forced = RunTranskit({"translate", "--to", "gif", "--force", bits, kept});
	EXPECT_EQ(forced.exitCode, 0) << forced.err;
	EXPECT_EQ(Contents(kept).substr(0, 6), "GIF89a");
	CommandResult code = RunTranskit({"translate", "--to", "'GIF '", bits, Path("a.gif")});
	EXPECT_EQ(code.exitCode, 0) << code.err;
	CommandResult raw = RunTranskit(
		{"translate", "--addon", "Wicket", "--from", "0", "--to", "0", bits, Path("b.gif")});
	EXPECT_EQ(raw.exitCode, 0) << raw.err;
	// The input comes out byte for byte, although OUT is named as a GIF.
	EXPECT_EQ(Contents(Path("b.gif")), SmallBits());
}

// animate f00.png f01.png, OUT forgotten: the last frame is not written
// over, whatever the type would have been.
TEST_F(OutputName, AnimateDoesNotWriteOverAFileOfAnotherType)
{
	std::string first = Png("f00.png");
	std::string second = Png("f01.png");
	std::string bare = Png("f02");
	// Both PNGs are made from the same bitmap in the same way, so this one copy also serves to
	// check bare.
	const std::string png = Contents(second);
	const std::set<std::string> before = Listing();
	struct Case {
		std::vector<std::string> arguments;
		std::string problem;
	};
	// second is judged by its extension. bare has none, so what the existing file holds decides.
	// gone.gif does not exist, yet naming it twice is reported as the same file, not as a missing
	// frame.
	const std::vector<Case> cases = {
		{{first, second},
			"OUT '" + second
				+ "' is named as PNG, which no add-on writes as an animation (--to names the "
				  "type)"},
		{{"--to", "gif", first, second},
			"OUT '" + second
				+ "' is named as PNG but --to asks for GIF (--force writes it all the "
				  "same)"},
		{{first, bare}, "OUT '" + bare + "' exists and is PNG, not GIF (--force writes over it)"},
		{{"--to", "gif", first, bare},
			"OUT '" + bare + "' exists and is PNG, not GIF (--force writes over it)"},
		{{first, Path("gone.gif"), Path("gone.gif")},
			"a FRAME and OUT are the same file: '" + Path("gone.gif") + "'"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::PrintToString(test.arguments));
		std::vector<std::string> arguments = {"animate"};
		arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 2);
		EXPECT_EQ(result.err, "transkit: " + test.problem + "\nsee 'transkit animate --help'\n");
		EXPECT_EQ(Listing(), before);
		// The listing holds names only and would not show an overwritten file, so the contents are
		// compared too.
		EXPECT_EQ(Contents(second), png);
		EXPECT_EQ(Contents(bare), png);
	}

	// An earlier animation is replaced; --force replaces the PNG.
	std::string out = Path("out.gif");
	ASSERT_EQ(RunTranskit({"animate", first, second, out}).exitCode, 0);
	// No --force is needed here: OUT already holds a GIF, the type about to be written.
	CommandResult again = RunTranskit({"animate", "--delay", "50", first, out});
	EXPECT_EQ(again.exitCode, 0) << again.err;
	// This comes after the loop, which needs bare to be still a PNG.
	CommandResult forced = RunTranskit({"animate", "--force", first, bare});
	EXPECT_EQ(forced.exitCode, 0) << forced.err;
	EXPECT_EQ(Contents(bare).substr(0, 6), "GIF89a");
}
