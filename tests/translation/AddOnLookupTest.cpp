// Where add-ons are looked up: a bare name only where add-ons come from
// (never the current directory), names in any case, stray libraries and
// places other users may write to passed over with a warning.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "TestFiles.h"
#include "TranslatorRoster.h"

namespace {

const std::string kBuilt = TRANSKIT_ADDON_DIR;

bool Exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

void Copy(const std::string& from, const std::string& to, mode_t mode = 0644)
{
	WriteFileBytes(to, ReadFileBytes(from));
	chmod(to.c_str(), mode);
}

// Runs transkit in directory.
CommandResult RunIn(const std::string& directory, const std::vector<std::string>& arguments,
	const std::vector<std::string>& environment)
{
	char previous[4096];
	if (getcwd(previous, sizeof(previous)) == nullptr || chdir(directory.c_str()) != 0)
		return {};
	CommandResult result = RunTranskit(arguments, "", environment);
	EXPECT_EQ(chdir(previous), 0);
	return result;
}

class AddOnLookup : public testing::Test {
protected:
	void SetUp() override
	{
		fDir = MakeTempDir("lookup");
		ASSERT_FALSE(fDir.empty());
		chmod(fDir.c_str(), 0700);
	}

	std::string fDir;
};

}  // namespace

TEST_F(AddOnLookup, ABareNameNeverLoadsFromTheCurrentDirectory)
{
	// A folder named Wicket (and a file Sorrel.so) in the current directory
	// with a library whose start-up code leaves a mark.
	std::string work = fDir + "/work";
	mkdir(work.c_str(), 0700);
	mkdir((work + "/Wicket").c_str(), 0700);
	Copy(STRAY_LIBRARY, work + "/Wicket/evil.so");
	Copy(STRAY_LIBRARY, work + "/Sorrel.so");
	std::string marker = fDir + "/marker";
	std::vector<std::string> environment
		= {"TRANSKIT_ADDONS=" + kBuilt, "TRANSKIT_TEST_MARKER=" + marker};

	for (const char* name : {"Wicket", "Sorrel", "Sorrel.so"}) {
		CommandResult result = RunIn(work, {"list", "--addon", name, "--json"}, environment);
		EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err;
		EXPECT_NE(result.out.find("\"path\":\"" + kBuilt + "/"), std::string::npos)
			<< name << ": " << result.out;
		EXPECT_FALSE(Exists(marker)) << name;
	}
	// Also without TRANSKIT_ADDONS: the built-in directory, not here.
	CommandResult builtIn = RunIn(work, {"list", "--addon", "Wicket", "--json"},
		{"TRANSKIT_ADDONS=", "TRANSKIT_TEST_MARKER=" + marker});
	EXPECT_EQ(builtIn.exitCode, 0) << builtIn.err;
	EXPECT_FALSE(Exists(marker));

	// A path holds a '/': then the current directory is meant.
	CommandResult path = RunIn(work, {"list", "--addon", "./Wicket", "--json"}, environment);
	EXPECT_TRUE(Exists(marker));
	EXPECT_EQ(path.exitCode, 1);
	EXPECT_NE(path.err.find("no add-ons found"), std::string::npos) << path.err;
	CommandResult real = RunIn(kBuilt, {"list", "--addon", "./Wicket.so", "--json"}, environment);
	EXPECT_EQ(real.exitCode, 0) << real.err;
}

TEST_F(AddOnLookup, NamesMatchInAnyCase)
{
	for (const char* name : {"wicket", "WICKET", "Wicket.so", "gif translator", "GIF TRANSLATOR"}) {
		BTranslatorRoster roster;
		translator_load_report report;
		ASSERT_EQ(roster.AddTranslatorNamed(name, &report), B_OK) << name << ": " << report.error;
		ASSERT_EQ(roster.CountTranslators(), 1);
		const char* published = nullptr;
		roster.GetTranslatorInfo(1, &published, nullptr, nullptr);
		EXPECT_STREQ(published, "GIF Translator") << name;
	}
	BTranslatorRoster roster;
	translator_load_report report;
	EXPECT_EQ(roster.AddTranslatorNamed("wick", &report), B_NAME_NOT_FOUND);
	EXPECT_EQ(report.error, "no add-on named wick");
}

TEST_F(AddOnLookup, StrayLibrariesAreSkippedWithAWarning)
{
	std::string addOns = fDir + "/add-ons";
	mkdir(addOns.c_str(), 0755);
	Copy(kBuilt + "/Sorrel.so", addOns + "/Sorrel.so");
	Copy(STRAY_LIBRARY, addOns + "/libz.so");
	std::string xpm = SourcePath("samples/xpm-cpp2.xpm");

	CommandResult list = RunTranskit({"list", "--json"}, "", {"TRANSKIT_ADDONS=" + addOns});
	EXPECT_EQ(list.exitCode, 0) << list.err;
	EXPECT_NE(list.out.find("\"addon\":\"Sorrel\""), std::string::npos);
	EXPECT_NE(list.err.find("transkit: warning: add-on " + addOns
				  + "/libz.so is not a translator: it lacks translatorName"),
		std::string::npos)
		<< list.err;
	EXPECT_NE(list.err.find("(skipped)"), std::string::npos);
	CommandResult identify = RunTranskit({"identify", xpm}, "", {"TRANSKIT_ADDONS=" + addOns});
	EXPECT_EQ(identify.exitCode, 0) << identify.err;
	EXPECT_NE(identify.out.find("by Sorrel"), std::string::npos);

	// Named by itself, the stray library is an error as before.
	CommandResult named = RunTranskit({"list", "--addon", addOns + "/libz.so"});
	EXPECT_EQ(named.exitCode, 1);
	EXPECT_NE(named.err.find("is not a translator"), std::string::npos);
}

TEST_F(AddOnLookup, PlacesOthersMayWriteAreRefused)
{
	// A directory others may write to; a file others may write to in a
	// sound directory; a sticky shared directory (as /tmp) with a sound file.
	std::string open = fDir + "/open";
	std::string sound = fDir + "/sound";
	std::string sticky = fDir + "/sticky";
	for (const std::string& dir : {open, sound, sticky})
		mkdir(dir.c_str(), 0755);
	Copy(kBuilt + "/Sorrel.so", open + "/Sorrel.so");
	chmod(open.c_str(), 0777);
	Copy(kBuilt + "/Sorrel.so", sound + "/Sorrel.so", 0666);
	Copy(kBuilt + "/Wicket.so", sound + "/Wicket.so");
	Copy(kBuilt + "/Sorrel.so", sticky + "/Sorrel.so");
	chmod(sticky.c_str(), 01777);

	struct Case {
		std::string addOns;
		std::vector<std::string> arguments;
		int exitCode;
		std::string loaded;  // a path that must be listed, or ""
		std::string warning;  // what stderr must say, or ""
	};
	const std::vector<Case> cases = {
		{open, {"list", "--json"}, 1, "",
			"warning: add-on directory " + open + " is writable by other users (skipped)"},
		{open + ":" + kBuilt + "/Wicket.so", {"list", "--json"}, 0, kBuilt + "/Wicket.so",
			"writable by other users"},
		{sound, {"list", "--json"}, 0, sound + "/Wicket.so",
			"warning: add-on " + sound + "/Sorrel.so is writable by other users (skipped)"},
		{sticky, {"list", "--json"}, 0, sticky + "/Sorrel.so", ""},
		// A name is not looked up in a refused place; the built-in one serves.
		{open, {"list", "--addon", "Sorrel", "--json"}, 0, "/Sorrel.so\"",
			"writable by other users"},
		{kBuilt, {"list", "--addon", open + "/Sorrel.so"}, 1, "", "writable by other users"},
	};
	for (const Case& test : cases) {
		CommandResult result = RunTranskit(test.arguments, "", {"TRANSKIT_ADDONS=" + test.addOns});
		SCOPED_TRACE(test.addOns + " " + test.arguments.back());
		EXPECT_EQ(result.exitCode, test.exitCode) << result.err;
		if (!test.loaded.empty()) {
			EXPECT_NE(result.out.find(test.loaded), std::string::npos) << result.out;
		}
		if (test.warning.empty()) {
			EXPECT_EQ(result.err, "");
		} else {
			EXPECT_NE(result.err.find(test.warning), std::string::npos) << result.err;
		}
	}
	// The refused file is not loaded even by the name lookup's quick match.
	CommandResult byName
		= RunTranskit({"list", "--addon", "sorrel", "--json"}, "", {"TRANSKIT_ADDONS=" + sound});
	EXPECT_EQ(byName.exitCode, 0);
	EXPECT_EQ(byName.out.find(sound), std::string::npos) << byName.out;
}

TEST_F(AddOnLookup, TheSameFileNamedTwiceIsListedOnce)
{
	// Named twice by --addon (by name and by path), or twice in
	// TRANSKIT_ADDONS (the same path, or a symbolic link to it, or a
	// directory of links to what an earlier entry loaded): transkit lists
	// once, and says nothing of it.
	std::string wicket = kBuilt + "/Wicket.so";
	std::string links = fDir + "/links";
	ASSERT_EQ(mkdir(links.c_str(), 0700), 0);
	ASSERT_EQ(symlink(wicket.c_str(), (links + "/gif.so").c_str()), 0);
	ASSERT_EQ(symlink((kBuilt + "/Sorrel.so").c_str(), (links + "/xpm.so").c_str()), 0);

	const std::vector<std::string> onlyWicket = {"TRANSKIT_ADDONS=" + wicket};
	CommandResult once = RunTranskit({"list", "--json"}, "", onlyWicket);
	ASSERT_EQ(once.exitCode, 0) << once.err;
	CommandResult all = RunTranskit({"list", "--json"}, "", {"TRANSKIT_ADDONS=" + kBuilt});
	ASSERT_EQ(all.exitCode, 0) << all.err;
	const struct {
		std::vector<std::string> arguments;
		std::string addOns;
		const CommandResult& expected;
	} cases[] = {
		{{"--addon", "Wicket", "--addon", "Wicket"}, kBuilt, once},
		{{"--addon", "Wicket", "--addon", wicket, "--addon", links + "/gif.so"}, kBuilt, once},
		{{}, wicket + ":" + wicket, once},
		{{}, wicket + ":" + links + "/gif.so", once},
		{{}, kBuilt + ":" + links, all},
		{{"--addon", kBuilt, "--addon", links}, kBuilt, all},
	};
	for (const auto& one : cases) {
		std::vector<std::string> arguments = {"list", "--json"};
		arguments.insert(arguments.end(), one.arguments.begin(), one.arguments.end());
		SCOPED_TRACE(testing::PrintToString(arguments) + " TRANSKIT_ADDONS=" + one.addOns);
		CommandResult result = RunTranskit(arguments, "", {"TRANSKIT_ADDONS=" + one.addOns});
		EXPECT_EQ(result.exitCode, 0) << result.err;
		EXPECT_EQ(result.out, one.expected.out);
		EXPECT_EQ(result.err, "");
	}
}
