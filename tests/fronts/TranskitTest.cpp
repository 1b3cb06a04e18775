// transkit end to end: the built host running the built add-ons.
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

#include "FrontFixtures.h"
#include "TestFiles.h"

namespace {

class Transkit : public testing::Test {
protected:
	void SetUp() override
	{
		fDir = MakeTempDir("transkit");
		// A fatal failure in SetUp keeps the test body from running, so no test writes below an
		// empty directory name.
		ASSERT_FALSE(fDir.empty());
	}

	std::string File(const std::string& name, const std::string& bytes)
	{
		std::string path = fDir + "/" + name;
		WriteFileBytes(path, std::vector<uint8>(bytes.begin(), bytes.end()));
		return path;
	}

	// A bitmap of two pixels in one row: the right edge, 1, is inclusive, and two pixels of 4
	// bytes make the 8 bytes per row and the 8 bytes of data.
	static std::string BitsFile()
	{
		return BitmapHeaderBytes(0, 0, 1, 0, 8, 0x2008, 8)
			+ std::string("\x01\x02\x03\xFF\x04\x05\x06\x80", 8);
	}

	std::string fDir;
};

// True for an empty file too, so the tests also notice an output that was created but never
// filled.
bool Exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

}  // namespace

TEST_F(Transkit, ListPrintsBothTables)
{
	CommandResult text = RunTranskit({"list"});
	EXPECT_EQ(text.exitCode, 0) << text.err;
	EXPECT_NE(text.out.find("Wicket: GIF Translator, version 100"), std::string::npos);
	EXPECT_NE(text.out.find("Sorrel: XPM Translator, version 100"), std::string::npos);
	EXPECT_NE(text.out.find("Kovo Animated Bitmap Format"), std::string::npos);

	CommandResult json = RunTranskit({"list", "--json"});
	EXPECT_EQ(json.exitCode, 0);
	// The opening brace is part of the search text, so "addon" has to be the first field of its
	// object.
	EXPECT_NE(json.out.find("{\"addon\":\"Sorrel\""), std::string::npos);
	EXPECT_NE(json.out.find("\"outputFormats\":[{\"type\":\"GIF \",\"group\":\"bits\","
							"\"quality\":0.5,\"capability\":0.4,\"mime\":\"image/gif\","
							"\"name\":\"GIF image\"}"),
		std::string::npos)
		<< json.out;
}

TEST_F(Transkit, IdentifyNamesEachFileOrTheBestRefusal)
{
	std::string gif = File("a.gif", TinyGif());
	std::string xpm = File("b.xpm", "/* XPM */\n");
	std::string bits = File("c.bits", BitsFile());
	std::string junk = File("d.txt", "hello, world\n");
	// The left edge, 3, lies beyond the right edge, 0. The header is recognised but its bounds are
	// impossible, so the expected status is B_ILLEGAL_DATA and not the B_NO_TRANSLATOR of plain
	// text.
	std::string bad = File("e.bits", BitmapHeaderBytes(3, 0, 0, 0, 4, 0x2008, 4));

	// With the GIF and XPM add-ons alone, as before the PNG add-on came: of
	// two equal offers for a bitmap stream the first loaded wins.
	const std::vector<std::string> twoAddOns = {"TRANSKIT_ADDONS=" + std::string(TRANSKIT_ADDON_DIR)
		+ "/Sorrel.so:" + std::string(TRANSKIT_ADDON_DIR) + "/Wicket.so"};
	CommandResult result
		= RunTranskit({"identify", "--json", gif, xpm, bits, junk, bad}, "", twoAddOns);
	// Two refused files are enough for exit code 1, though all five files get their line.
	EXPECT_EQ(result.exitCode, 1);
	// Statuses are printed as signed decimals: -2147465216 is 0x80004800 and -2147465215 is
	// 0x80004801. The "type 8200" in the bitmap's name is its colour space 0x2008 in decimal.
	// Sorrel stands first in TRANSKIT_ADDONS, so it is the one that names the bitmap.
	const std::string expected = "{\"file\":\"" + gif
		+ "\",\"status\":0,\"addon\":\"Wicket\",\"type\":\"GIF \","
		  "\"group\":\"bits\",\"quality\":1.0,\"capability\":1.0,\"name\":\"GIF image\","
		  "\"mime\":\"image/gif\"}\n"
		  "{\"file\":\""
		+ xpm
		+ "\",\"status\":0,\"addon\":\"Sorrel\",\"type\":\"XPM \","
		  "\"group\":\"bits\",\"quality\":1.0,\"capability\":1.0,\"name\":\"XPM image\","
		  "\"mime\":\"image/x-xpm\"}\n"
		  "{\"file\":\""
		+ bits
		+ "\",\"status\":0,\"addon\":\"Sorrel\",\"type\":\"bits\","
		  "\"group\":\"bits\",\"quality\":0.4,\"capability\":0.6,"
		  "\"name\":\"Be Bitmap Format, type 8200\",\"mime\":\"image/x-be-bitmap\"}\n"
		  "{\"file\":\""
		+ junk
		+ "\",\"status\":-2147465216,\"status_name\":\"B_NO_TRANSLATOR\"}\n"
		  "{\"file\":\""
		+ bad + "\",\"status\":-2147465215,\"status_name\":\"B_ILLEGAL_DATA\"}\n";
	// Each line holds these fields first, in this order; what the add-on
	// tells of the file (size, frames, ...) may follow them.
	std::istringstream got(result.out);
	std::istringstream want(expected);
	std::string gotLine;
	std::string wantLine;
	// The wanted line without its closing brace must be a prefix of the printed one. The next
	// character is then either that brace, with both lines equally long, or a comma that starts
	// further fields. The comma test keeps a longer value, such as 1.05 for a wanted 1.0, from
	// passing as a match.
	while (std::getline(want, wantLine)) {
		ASSERT_TRUE(std::getline(got, gotLine)) << result.out;
		EXPECT_EQ(gotLine.substr(0, wantLine.size() - 1), wantLine.substr(0, wantLine.size() - 1));
		EXPECT_TRUE(gotLine.size() == wantLine.size() || gotLine[wantLine.size() - 1] == ',')
			<< gotLine;
		EXPECT_EQ(gotLine.back(), '}');
	}
	// Nothing may follow the five expected lines.
	EXPECT_FALSE(std::getline(got, gotLine)) << gotLine;

	// A file that cannot be opened still gets its line, with the status of
	// the failed open; the reason goes to standard error as well.
	std::string none = fDir + "/none.gif";
	CommandResult missing = RunTranskit({"identify", "--json", none, gif});
	EXPECT_EQ(missing.exitCode, 1);
	// Cuts out the first line with its newline. The second file is still identified after the
	// failed open, which the search for Wicket shows.
	EXPECT_EQ(missing.out.substr(0, missing.out.find('\n') + 1),
		"{\"file\":\"" + none
			+ "\",\"status\":-2147459069,"
			  "\"status_name\":\"B_ENTRY_NOT_FOUND\"}\n");
	EXPECT_NE(missing.out.find("\"addon\":\"Wicket\""), std::string::npos);
	EXPECT_NE(missing.err.find("cannot open " + none), std::string::npos);

	// The wanted output type decides the reported group: the same GIF gave "bits" above.
	CommandResult kmed = RunTranskit({"identify", "--json", "--to", "kmed", gif});
	EXPECT_EQ(kmed.exitCode, 0);
	EXPECT_NE(kmed.out.find("\"group\":\"kmed\""), std::string::npos);

	CommandResult text = RunTranskit({"identify", gif});
	EXPECT_EQ(text.exitCode, 0);
	EXPECT_NE(text.out.find("GIF image"), std::string::npos);
}

TEST_F(Transkit, TranslateToTheSameTypeCopiesByteForByte)
{
	std::string bits = File("in.bits", BitsFile());
	std::string out = fDir + "/out.bits";
	CommandResult result = RunTranskit({"translate", "--to", "bits", bits, out});
	EXPECT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(bits));

	// Standard input and output.
	CommandResult piped = RunTranskit({"translate", "--to", "bits", "-", "-"}, BitsFile());
	EXPECT_EQ(piped.exitCode, 0) << piped.err;
	EXPECT_EQ(piped.out, BitsFile());

	// --from skips identification: any bytes pass through.
	std::string text = File("in.txt", "not an image");
	CommandResult forced
		= RunTranskit({"translate", "--addon", "Wicket", "--from", "0", "--to", "0", text, out});
	EXPECT_EQ(forced.exitCode, 0) << forced.err;
	// OUT still holds the longer bitmap from the first run, so equality also shows that the old
	// content was replaced with no tail left over.
	EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(text));
}

TEST_F(Transkit, FailuresNameTheStatus)
{
	std::string gif = File("a.gif", TinyGif());
	std::string out = fDir + "/never.out";
	// No add-on writes the type, neither alone nor through bits.
	CommandResult result = RunTranskit({"translate", "--to", "zzzz", gif, out});
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_EQ(result.err,
		"transkit: " + gif
			+ ": no add-on reads this data or makes the wanted type from it:"
			  " B_NO_TRANSLATOR (0x80004800)\n");
	EXPECT_FALSE(Exists(out));

	// A translation that fails half way (an XPM whose text ends after its
	// colour table) creates no OUT.
	std::string cut = File("cut.xpm", "/* XPM */\n{\n\"2 1 1 1\",\n\"a c #FF0000\",\n");
	std::string partial = fDir + "/partial.bits";
	CommandResult half = RunTranskit({"translate", "--to", "bits", cut, partial});
	EXPECT_EQ(half.exitCode, 1);
	// B_ERROR is -1, hence the eight F digits.
	EXPECT_EQ(half.err, "transkit: " + cut + ": the XPM data is not valid: B_ERROR (0xFFFFFFFF)\n");
	EXPECT_FALSE(Exists(partial));

	CommandResult missing = RunTranskit({"translate", "--to", "bits", fDir + "/none.gif", out});
	EXPECT_EQ(missing.exitCode, 1);
	EXPECT_NE(missing.err.find("B_ENTRY_NOT_FOUND"), std::string::npos);
}

TEST_F(Transkit, UsageErrorsExitTwo)
{
	std::string gif = File("a.gif", TinyGif());
	// Each entry breaks the command line in one way: no verb, an unknown verb, no --to, a type
	// code that is too long, no OUT, an unknown setting value, the same file as IN and OUT, no
	// file, and an unknown option.
	const std::vector<std::vector<std::string>> cases = {
		{},
		{"frobnicate"},
		{"translate", gif, fDir + "/x"},
		{"translate", "--to", "toolong", gif, fDir + "/x"},
		{"translate", "--to", "bits", gif},
		{"translate", "--to", "gif", "--set", "palette=rainbow", gif, fDir + "/x"},
		{"translate", "--to", "bits", gif, gif},
		{"identify"},
		{"identify", "--bogus", gif},
	};
	for (const auto& arguments : cases) {
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(arguments);
		// Without arguments the usage text itself is expected, not the two-line form checked
		// below.
		if (arguments.empty()) {
			EXPECT_NE(result.err.find("usage: transkit"), std::string::npos);
			continue;
		}
		// One line saying what is wrong, one saying where help is.
		std::string verb = arguments[0] == "frobnicate" ? "" : arguments[0] + " ";
		// Compares everything after the first newline, so a third line would fail the test.
		EXPECT_EQ(result.err.substr(result.err.find('\n') + 1),
			"see 'transkit " + verb + "--help'\n")
			<< result.err;
		EXPECT_EQ(result.err.compare(0, 10, "transkit: "), 0) << result.err;
	}
	// The case with the same file as IN and OUT must be refused before OUT is opened for writing,
	// or the GIF would have lost its bytes.
	EXPECT_EQ(ReadFileBytes(gif).size(), TinyGif().size());
	// Help that was asked for goes to standard output with exit code 0, unlike the usage errors
	// above.
	for (const char* verb : {"list", "identify", "translate"}) {
		CommandResult help = RunTranskit({verb, "--help"});
		EXPECT_EQ(help.exitCode, 0);
		EXPECT_NE(help.out.find("usage: transkit"), std::string::npos);
	}
}

TEST_F(Transkit, AddOnsComeFromOptionsEnvironmentOrDefault)
{
	std::string gif = File("a.gif", TinyGif());
	std::string wicket = std::string(TRANSKIT_ADDON_DIR) + "/Wicket.so";
	// An add-on can be named by its file name without .so, by its translator's name or by its
	// path. The missing Sorrel shows that --addon replaces the default set and does not add to it.
	for (const std::string& name : {std::string("Wicket"), std::string("GIF Translator"), wicket}) {
		CommandResult result = RunTranskit({"list", "--addon", name, "--json"});
		EXPECT_EQ(result.exitCode, 0) << name << result.err;
		EXPECT_NE(result.out.find("\"addon\":\"Wicket\""), std::string::npos);
		EXPECT_EQ(result.out.find("\"addon\":\"Sorrel\""), std::string::npos);
	}
	// The variable replaces the default add-ons as well. Here it names one file; further down it
	// names a directory, and the identify test gives it two files with a colon between them.
	CommandResult fromEnvironment = RunTranskit({"list", "--json"}, "",
		{"TRANSKIT_ADDONS=" + std::string(TRANSKIT_ADDON_DIR) + "/Sorrel.so"});
	EXPECT_EQ(fromEnvironment.out.find("Wicket"), std::string::npos);
	EXPECT_NE(fromEnvironment.out.find("Sorrel"), std::string::npos);

	// A name is looked up in TRANSKIT_ADDONS before the built-in add-ons.
	std::string copy = fDir + "/MyXpm.so";
	// The copy has a new file name but the same translator name as the built-in Sorrel. "XPM
	// Translator" therefore fits both, and the printed path tells which one was chosen.
	WriteFileBytes(copy, ReadFileBytes(std::string(TRANSKIT_ADDON_DIR) + "/Sorrel.so"));
	for (const std::string& name : {std::string("MyXpm"), std::string("XPM Translator")}) {
		CommandResult byName
			= RunTranskit({"list", "--addon", name, "--json"}, "", {"TRANSKIT_ADDONS=" + fDir});
		EXPECT_EQ(byName.exitCode, 0) << name << byName.err;
		EXPECT_NE(byName.out.find("\"path\":\"" + copy + "\""), std::string::npos) << byName.out;
	}

	CommandResult unknown = RunTranskit({"list", "--addon", "Nothing"});
	// A name that is not found is a failure at run time, exit code 1, not a usage error, which
	// would be 2.
	EXPECT_EQ(unknown.exitCode, 1);
	EXPECT_NE(unknown.err.find("no add-on named Nothing"), std::string::npos);

	CommandResult broken = RunTranskit({"list", "--addon", BROKEN_ADDON});
	EXPECT_EQ(broken.exitCode, 1);
	// The file is found and opened here; what it lacks is the symbol that makes it a translator.
	EXPECT_NE(broken.err.find("is not a translator: it lacks translatorInfo"), std::string::npos)
		<< broken.err;
}
