// --set's named forms come from the add-ons' own vocabulary: out-of-range
// values are usage errors before anything is written or saved, and a name
// means what the add-on says it means.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "CliSupport.h"
#include "Message.h"
#include "TranslatorExtensions.h"

namespace {

class Settings : public CliTest {
protected:
	std::vector<std::string> Environment() const { return {"XDG_CONFIG_HOME=" + fDir}; }
};

// The names an add-on publishes for an enumerated key, asked of the built
// add-on directly, as any host would.
std::vector<std::string> PublishedNames(const char* addOn, const std::string& key)
{
	LoadedAddOn loaded(addOn);
	BMessage description;
	description.AddBool(B_TRANSLATOR_EXT_DESCRIBE, true);
	std::vector<std::string> names;
	if (!loaded.IsLoaded() || loaded.GetConfigMessage(&description) != B_OK)
		return names;
	const char* name = nullptr;
	for (int32 i = 0; description.FindString((key + ":names").c_str(), i, &name) == B_OK; i++)
		names.push_back(name);
	return names;
}

}  // namespace

TEST_F(Settings, OutOfRangeNamedValuesAreUsageErrorsBeforeAnythingHappens)
{
	std::string bits = File("in.bits", SmallBits());
	std::string out = Path("out.gif");
	for (const char* setting : {"transparency=9", "transparency=-1", "palette=5", "palette=sepia",
			 "threshold=-7", "threshold=257", "dither=perhaps", "chromakey=1,2", "colour=1"}) {
		SCOPED_TRACE(setting);
		CommandResult translated = RunTranskit(
			{"translate", "--to", "gif", "--set", setting, bits, out}, "", Environment());
		EXPECT_EQ(translated.exitCode, 2) << translated.err;
		EXPECT_NE(translated.err.find("see 'transkit translate --help'"), std::string::npos);

		CommandResult panel = RunTranskit(
			{"panel", "Wicket", "--set", setting, "--do", "check dithered=on"}, "", Environment());
		EXPECT_EQ(panel.exitCode, 2) << panel.err;
		EXPECT_EQ(panel.out, "");
		EXPECT_EQ(Listing(), std::set<std::string>{"in.bits"}) << "no OUT, no KX_Wicket saved";
	}
	// The XPM threshold is checked against Sorrel's range as well.
	CommandResult xpm = RunTranskit({"panel", "Sorrel", "--set", "threshold=300"});
	EXPECT_EQ(xpm.exitCode, 2);
	EXPECT_NE(xpm.err.find("out of range for Sorrel (0 to 256)"), std::string::npos) << xpm.err;

	// The typed forms stay raw: the add-on's own treatment of the value.
	CommandResult raw
		= RunTranskit({"translate", "--to", "gif", "--set", "int32:transparency=9", bits, out}, "",
			Environment());
	EXPECT_EQ(raw.exitCode, 0) << raw.err;
}

TEST_F(Settings, ANameMeansWhatTheAddOnPublishes)
{
	// Each name the add-on publishes gives the same GIF as its number in
	// the typed form: the host holds no names of its own to drift from.
	std::string bits = SourcePath("samples/sunset.bits");
	for (const std::string key : {"palette", "transparency"}) {
		std::vector<std::string> names = PublishedNames("Wicket", key);
		ASSERT_GE(names.size(), 3u) << key;
		for (size_t value = 0; value < names.size(); value++) {
			SCOPED_TRACE(key + "=" + names[value]);
			std::string byName = Path("name.gif");
			std::string byNumber = Path("number.gif");
			CommandResult named = RunTranskit(
				{"translate", "--to", "gif", "--set", key + "=" + names[value], bits, byName}, "",
				Environment());
			ASSERT_EQ(named.exitCode, 0) << named.err;
			CommandResult typed
				= RunTranskit({"translate", "--to", "gif", "--set",
								  "int32:" + key + "=" + std::to_string(value), bits, byNumber},
					"", Environment());
			ASSERT_EQ(typed.exitCode, 0) << typed.err;
			EXPECT_EQ(ReadFileBytes(byName), ReadFileBytes(byNumber));
		}
	}

	// --help lists every published name and the defaults.
	CommandResult help = RunTranskit({"translate", "--help"});
	EXPECT_EQ(help.exitCode, 0);
	std::string palette = "palette=";
	for (const std::string& name : PublishedNames("Wicket", "palette"))
		palette += name + "|";
	EXPECT_NE(help.out.find(palette + "INT  (default websafe)"), std::string::npos) << help.out;
	EXPECT_NE(help.out.find("threshold=0..256  (default 128)"), std::string::npos);
	EXPECT_NE(help.out.find("dither=BOOL  (default false)"), std::string::npos);
	EXPECT_NE(help.out.find("Settings of Sorrel"), std::string::npos);
	EXPECT_NE(help.out.find("threshold=0..256  (default 1)"), std::string::npos);
}

// --help shows the settings in effect where the GIF add-on's saved
// settings (what its panel saved in KX_Wicket) change them, and only there.
TEST_F(Settings, HelpShowsTheSavedSettingsInEffect)
{
	ASSERT_EQ(mkdir((fDir + "/transkit").c_str(), 0755), 0);
	// transparency 2 (alpha) and threshold 128 as by default, palette 4
	// (best) and dither on.
	std::string record(20, '\0');
	record[0] = 2;
	record[4] = 4;
	record[8] = char(128);
	record[13] = char(255);
	record[14] = char(255);
	record[17] = 1;
	File("transkit/KX_Wicket", record);
	CommandResult help = RunTranskit({"translate", "--help"}, "", Environment());
	EXPECT_EQ(help.exitCode, 0);
	std::string palette = "palette=";
	for (const std::string& name : PublishedNames("Wicket", "palette"))
		palette += name + "|";
	EXPECT_NE(help.out.find(palette + "INT  (default websafe; palette best, saved by the panel)\n"),
		std::string::npos)
		<< help.out;
	EXPECT_NE(help.out.find("dither=BOOL  (default false; dither true, saved by the panel)\n"),
		std::string::npos)
		<< help.out;
	EXPECT_NE(help.out.find("threshold=0..256  (default 128)\n"), std::string::npos) << help.out;
	EXPECT_NE(help.out.find("transparency=none|chromakey|alpha|INT  (default alpha)\n"),
		std::string::npos)
		<< help.out;
	size_t saved = 0;
	for (size_t at = help.out.find("saved by"); at != std::string::npos;
		 at = help.out.find("saved by", at + 1))
		saved++;
	EXPECT_EQ(saved, 2u) << help.out;

	// Without the file every value is the default.
	ASSERT_EQ(unlink((fDir + "/transkit/KX_Wicket").c_str()), 0);
	CommandResult plain = RunTranskit({"translate", "--help"}, "", Environment());
	EXPECT_EQ(plain.out.find("saved by"), std::string::npos) << plain.out;
}
