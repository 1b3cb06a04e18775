// Failure messages: the file, what happened in words, the status token last.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "CliSupport.h"
#include "FrontFixtures.h"
#include "StatusName.h"

namespace {

class Messages : public CliTest { };

}  // namespace

// Pairs a command line with the one message it must print. Standard error is compared whole, so a
// second message or a missing status at the end fails the case.
TEST_F(Messages, EveryFailureNamesTheFileAndEndsWithTheStatus)
{
	std::string cut = File("cut.gif", CutGif());
	std::string bits = File("in.bits", SmallBits());
	std::string text = File("notes.txt", "just words\n");
	std::string out = Path("out");
	const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
		{{"translate", "--to", "bits", cut, out},
			cut + ": the GIF data is damaged or ends early: B_ILLEGAL_DATA (0x80004801)"},
		{{"translate", "--to", "bits", Path("none.gif"), out},
			"cannot open " + Path("none.gif")
				+ ": no such file or directory: B_ENTRY_NOT_FOUND (0x80006003)"},
		{{"translate", "--to", "gif", "--set", "int32:palette=9", bits, out},
			bits + ": a setting or value is out of range: B_BAD_VALUE (0x80000005)"},
		{{"translate", "--to", "bits", bits, Path("no/such/dir/out")},
			Path("no/such/dir/out")
				+ ": cannot create: no such file or directory: B_ENTRY_NOT_FOUND (0x80006003)"},
		{{"translate", "--to", "gif", text, out},
			text
				+ ": no add-on reads this data or makes the wanted type from it:"
				  " B_NO_TRANSLATOR (0x80004800)"},
		{{"translate", "--to", "bits", bits, fDir},
			fDir + ": cannot write: is a directory: B_IS_A_DIRECTORY (0x80006009)"},
	};
	for (const auto& [arguments, message] : cases) {
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 1) << testing::PrintToString(arguments);
		EXPECT_EQ(result.err, "transkit: " + message + "\n");
	}
}

TEST(StatusWords, EveryNamedStatusHasWords)
{
	for (status_t status = B_GENERAL_ERROR_BASE; status < B_GENERAL_ERROR_BASE + 0x7000; status++) {
		if (StatusName(status) == nullptr)
			continue;
		EXPECT_NE(StatusWords(status), "failed") << StatusName(status);
		EXPECT_EQ(StatusMessage(status, "GIF"),
			StatusWords(status, "GIF") + ": " + DescribeStatus(status));
	}
	EXPECT_EQ(StatusWords(B_ILLEGAL_DATA), "the data is damaged or ends early");
	EXPECT_EQ(StatusWords(B_ERROR, "XPM"), "the XPM data is not valid");
	EXPECT_EQ(StatusMessage(-5), "failed: error -5 (0xFFFFFFFB)");
	// A limit met is its own status, not a lack of memory.
	EXPECT_EQ(StatusMessage(B_LIMIT_REACHED), "a limit was reached: B_LIMIT_REACHED (0x80000010)");
	EXPECT_EQ(StatusMessage(B_NO_MEMORY), "not enough memory: B_NO_MEMORY (0x80000000)");
}

// animate: a frame that cannot be read is named with the status at the end,
// and the limits hold while the frames are read, not only when they are written.
TEST_F(Messages, AnimateNamesTheFrameAndEndsWithTheStatus)
{
	std::string cut = File("cut.gif", CutGif());
	std::string empty = File("empty.png", "");
	std::string bits = File("in.bits", SmallBits());
	std::string logo = SourcePath("tests/fixtures/gif/cmake-logo.gif");
	ASSERT_EQ(mkdir(Path("frames").c_str(), 0755), 0);
	std::string list = File("list.json", "{\"frames\":[");
	std::string out = Path("out.gif");
	const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
		{{cut}, cut + ": the GIF data is damaged or ends early: B_ILLEGAL_DATA (0x80004801)"},
		{{empty},
			empty
				+ ": no add-on reads this data or makes the wanted type from it:"
				  " B_NO_TRANSLATOR (0x80004800)"},
		{{"--max-pixels", "1", bits},
			bits
				+ ": the image has more pixels than --max-pixels"
				  " allows (1): B_LIMIT_REACHED (0x80000010)"},
		{{"--max-pixels", "100", logo},
			logo
				+ ": the image has more pixels than --max-pixels"
				  " allows (100): B_LIMIT_REACHED (0x80000010)"},
		{{Path("frames")},
			Path("frames")
				+ ": no frames in the directory:"
				  " B_ENTRY_NOT_FOUND (0x80006003)"},
		{{list}, list + ": not JSON: missing value at offset 11: B_ILLEGAL_DATA (0x80004801)"},
		{{"--max-frames", "1", bits, bits},
			out
				+ ": 2 frames, more than --max-frames allows (1):"
				  " B_LIMIT_REACHED (0x80000010)"},
		{{"--to", "xpm", "--force", bits},
			out
				+ ": no add-on writes animations as 'XPM ':"
				  " B_NO_TRANSLATOR (0x80004800)"},
	};
	for (const auto& [options, message] : cases) {
		std::vector<std::string> arguments = {"animate"};
		arguments.insert(arguments.end(), options.begin(), options.end());
		arguments.push_back(out);
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 1) << testing::PrintToString(arguments);
		EXPECT_EQ(result.err, "transkit: " + message + "\n");
		EXPECT_EQ(access(out.c_str(), F_OK), -1);
	}
}

// One failure reads the same on every route that runs into it: translate,
// the frames animate reads and the animation it writes, the frames of
// --via kmed. Each case is one route; the words after the file's name are
// the status's, whoever met it.
TEST_F(Messages, EveryRouteWordsTheSameFailureAlike)
{
	std::string bits = File("in.bits", SmallBits());
	std::string gif = File("tiny.gif", TinyGif());
	const std::string badValue = ": a setting or value is out of range: B_BAD_VALUE (0x80000005)\n";
	const std::string damaged
		= ": the GIF data is damaged or ends early: B_ILLEGAL_DATA (0x80004801)\n";
	struct Case {
		std::vector<std::string> arguments;
		std::string input;  // standard input
		std::string message;
	};
	const std::vector<Case> cases = {
		{{"translate", "--to", "gif", "--set", "int32:palette=9", bits, Path("t.gif")}, "",
			bits + badValue},
		// The stream of the frames is the host's own: the animation is named.
		{{"animate", "--set", "int32:palette=9", bits, Path("a.gif")}, "",
			Path("a.gif") + badValue},
		{{"translate", "--to", "png", "--via", "kmed", "--set", "int32:compression=12", gif,
			 Path("v.png")},
			"", Path("v-0001.png") + ": cannot write the frame as PNG" + badValue},
		{{"translate", "--to", "bits", "-", Path("t.bits")}, CutGif(), "standard input" + damaged},
		{{"animate", "-", Path("a.gif")}, CutGif(), "standard input" + damaged},
	};
	for (const Case& test : cases) {
		CommandResult result = RunTranskit(test.arguments, test.input);
		EXPECT_EQ(result.exitCode, 1) << testing::PrintToString(test.arguments);
		EXPECT_EQ(result.err, "transkit: " + test.message)
			<< testing::PrintToString(test.arguments);
	}
	EXPECT_EQ(Listing(), (std::set<std::string>{"in.bits", "tiny.gif"}));
}

// convert words its failures to open or read an input as translate does.
TEST_F(Messages, ConvertWordsItsFailuresAsTranslateDoes)
{
	const std::string missing = Path("none.gif");
	const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
		{{missing},
			"cannot open " + missing
				+ ": no such file or directory: B_ENTRY_NOT_FOUND (0x80006003)"},
		{{"--from-list", missing},
			"cannot open " + missing
				+ ": no such file or directory: B_ENTRY_NOT_FOUND (0x80006003)"},
		{{"--from-list", fDir},
			"cannot read " + fDir
				+ ": is a directory:"
				  " B_IS_A_DIRECTORY (0x80006009)"},
	};
	for (const auto& [options, message] : cases) {
		std::vector<std::string> arguments = {"convert", "--to", "png"};
		arguments.insert(arguments.end(), options.begin(), options.end());
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 1) << testing::PrintToString(arguments);
		// Compares the first line alone, newline included, so convert may print more after it.
		// Without any newline, npos + 1 wraps to 0 and the empty string fails the comparison.
		EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), "transkit: " + message + "\n");
	}
}

// --compose of frames no add-on composes (IN is already a kmed stream) fails
// before any frame is written.
TEST_F(Messages, ComposeOfAKmedStreamWritesNothing)
{
	std::string gif = File("tiny.gif", TinyGif());
	std::string kmed = Path("tiny.kmed");
	// Makes the input of the real case: a kmed stream written without --compose. If this step
	// failed, the next run would fail for another reason, so it is an ASSERT.
	ASSERT_EQ(RunTranskit({"translate", "--to", "kmed", gif, kmed}).exitCode, 0);
	CommandResult result = RunTranskit(
		{"translate", "--to", "png", "--via", "kmed", "--compose", kmed, Path("frame")});
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_EQ(result.err,
		"transkit: " + kmed
			+ ": the frames were not composed (the add-on told"
			  " nothing about the frames): B_NO_TRANSLATOR (0x80004800)\n");
	// The listing must match exactly and includes hidden names, so a frame written before the
	// failure would show, whatever it was called.
	EXPECT_EQ(Listing(), (std::set<std::string>{"tiny.gif", "tiny.kmed"}));
}

// A display that cannot be opened is named, and the status ends the message.
TEST_F(Messages, AWindowWithoutItsDisplayNamesIt)
{
	// A display number no server listens on.
	int number = 60000;
	// X servers keep a local socket named after their display number in this directory. If X60000
	// exists the search moves on to 60001, and the display becomes ":60001".
	while (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0)
		number++;
	const std::string display = ":" + std::to_string(number);
	const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
		{{"panel", "Wicket", "--window"}, "the panel's window"},
		{{"prefs"}, "the preferences window"},
	};
	for (const auto& [arguments, what] : cases) {
		// The display is set for this run alone, in place of the one the tests themselves may
		// have.
		CommandResult result = RunTranskit(arguments, "", {"DISPLAY=" + display});
		EXPECT_EQ(result.exitCode, 1) << what;
		// As with convert above, further lines after the first are allowed.
		EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
			"transkit: cannot open " + what + " on the display '" + display
				+ "': cannot open the X display: B_ERROR (0xFFFFFFFF)\n");
	}
}

// A colour name no add-on knows is read as black and said once per file, on
// every verb that reads the file: translate, convert and animate on standard
// error, identify in the file's details.
TEST_F(Messages, UnknownColourNamesAreToldOncePerFile)
{
	std::string xpm = File("icon.xpm",
		"/* XPM */\n"
		"static char *icon[] = {\n"
		"\"2 1 3 1\",\n"
		"\"a c Opaque Blue\",\n"
		"\"b c burnt umber\",\n"
		"\"c s iconColor1 m white c RED\",\n"
		"\"ab\"};\n");
	std::string known = File("known.xpm",
		"/* XPM */\n\"1 1 1 1\",\n\"a s iconColor1 m black c Red\",\n\"a\"};\n");
	const std::string warning
		= "transkit: " + xpm + ": unknown colour name \"Opaque Blue\" and 1 more, read as black\n";

	CommandResult translated = RunTranskit({"translate", "--to", "png", xpm, Path("icon.png")});
	EXPECT_EQ(translated.exitCode, 0);
	EXPECT_EQ(translated.err, warning);
	CommandResult quiet = RunTranskit({"translate", "--to", "png", known, Path("known.png")});
	EXPECT_EQ(quiet.exitCode, 0);
	EXPECT_EQ(quiet.err, "");

	CommandResult converted
		= RunTranskit({"convert", "--to", "png", "-o", Path("out"), xpm, known});
	EXPECT_EQ(converted.exitCode, 0);
	// The warning, once, then the summary.
	EXPECT_EQ(converted.err.substr(0, warning.size()), warning);
	EXPECT_EQ(converted.err.find("unknown colour", warning.size()), std::string::npos)
		<< converted.err;

	CommandResult animated = RunTranskit({"animate", xpm, known, Path("icon.gif")});
	EXPECT_EQ(animated.exitCode, 0) << animated.err;
	EXPECT_EQ(animated.err, warning);

	CommandResult identified = RunTranskit({"identify", xpm});
	EXPECT_EQ(identified.exitCode, 0);
	EXPECT_NE(identified.out.find(", unknown colour name \"Opaque Blue\" read as black"),
		std::string::npos)
		<< identified.out;
	CommandResult json = RunTranskit({"identify", "--json", xpm});
	EXPECT_NE(json.out.find("\"unknown_color\":\"Opaque Blue\""), std::string::npos) << json.out;
	CommandResult plain = RunTranskit({"identify", known});
	EXPECT_EQ(plain.out.find("unknown colour"), std::string::npos) << plain.out;
}
