// BTranslatorRoster with the built add-ons: loading, tables, the choice of an
// add-on for a stream, and translation through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "TestFiles.h"
#include "TestStream.h"
#include "TranslatorExtensions.h"
#include "TranslatorRoster.h"

namespace {

const std::string kAddOns = TRANSKIT_ADDON_DIR;

// Uses EXPECT because ASSERT can't be used in a function that returns a value. The null check
// matters after a failure, as a std::string must not be built from a null pointer.
std::string Stem(const BTranslatorRoster& roster, translator_id id)
{
	const char* stem = nullptr;
	EXPECT_EQ(roster.GetTranslatorFile(id, nullptr, &stem), B_OK);
	return stem != nullptr ? stem : "";
}

std::vector<uint8> Sample(const std::string& name)
{
	return ReadFileBytes(SourcePath("samples/" + name));
}

// What the add-on does when called directly, as the roster should.
std::vector<uint8> Direct(const std::string& addOnName, const std::vector<uint8>& input,
	uint32 inType, uint32 outType)
{
	// Gives the add-on the input type in an otherwise zeroed info, so no identification takes part
	// in the result.
	LoadedAddOn addOn(addOnName);
	TestStream source(input);
	TestStream destination;
	translator_info info{};
	info.type = inType;
	EXPECT_EQ(addOn.Translate(&source, &info, nullptr, outType, &destination), B_OK);
	return destination.Data();
}

}  // namespace

// Checks loading and the tables on one roster, then that bad ids and a missing path are refused
// without changing what is loaded.
TEST(Roster, LoadsADirectoryInNameOrderWithTheirTables)
{
	BTranslatorRoster roster;
	EXPECT_EQ(roster.CountTranslators(), 0);
	ASSERT_EQ(roster.AddTranslators(kAddOns.c_str()), B_OK);
	translator_id* ids = nullptr;
	int32 count = 0;
	ASSERT_EQ(roster.GetAllTranslators(&ids, &count), B_OK);
	// The caller owns the array. Holding it here frees it with delete[] even when a later ASSERT
	// leaves the test early.
	std::unique_ptr<translator_id[]> owned(ids);
	// A lower bound, since the directory may hold further add-ons, such as the Bramble that
	// ChainTest loads from it.
	ASSERT_GE(count, 2);
	// Sorted by file name: Sorrel before Wicket.
	std::vector<std::string> stems;
	for (int32 i = 0; i < count; i++)
		stems.push_back(Stem(roster, ids[i]));
	auto sorrel = std::find(stems.begin(), stems.end(), "Sorrel");
	auto wicket = std::find(stems.begin(), stems.end(), "Wicket");
	ASSERT_NE(sorrel, stems.end());
	ASSERT_NE(wicket, stems.end());
	EXPECT_LT(sorrel, wicket);

	// stems was filled in the order of ids, so an offset in one is valid in the other: with Wicket
	// third in stems, the offset is 2 and ids[2] is its id. The check against end() above keeps
	// the index in range.
	translator_id wicketId = ids[wicket - stems.begin()];
	const char* name = nullptr;
	const char* info = nullptr;
	int32 version = 0;
	ASSERT_EQ(roster.GetTranslatorInfo(wicketId, &name, &info, &version), B_OK);
	EXPECT_STREQ(name, "GIF Translator");
	// Searching backwards from 0 can match only at the very start, so this tests the prefix and
	// leaves the rest of the text open.
	EXPECT_EQ(std::string(info).rfind("GIF Translator Version 1.0 ", 0), 0u);
	EXPECT_EQ(version, 100);
	const translation_format* formats = nullptr;
	// count is reused for the number of formats from here on, and no longer holds the number of
	// add-ons.
	ASSERT_EQ(roster.GetInputFormats(wicketId, &formats, &count), B_OK);
	ASSERT_EQ(count, 4);
	EXPECT_EQ(formats[3].type, FourCC("kmed"));
	ASSERT_EQ(roster.GetOutputFormats(wicketId, &formats, &count), B_OK);
	ASSERT_EQ(count, 2);
	EXPECT_EQ(formats[0].type, FourCC("GIF "));

	// Zero must stay invalid as well: ChainTest reads a route's writer of 0 as no second add-on.
	// 1000 lies far above the few ids given out here.
	for (translator_id bad : {0, -1, 1000}) {
		EXPECT_EQ(roster.GetTranslatorInfo(bad, &name, &info, &version), B_NO_TRANSLATOR);
		EXPECT_EQ(roster.GetInputFormats(bad, &formats, &count), B_NO_TRANSLATOR);
		BMessage message;
		EXPECT_EQ(roster.GetConfigurationMessage(bad, &message), B_NO_TRANSLATOR);
		BView* view = nullptr;
		BRect extent;
		EXPECT_EQ(roster.MakeConfigurationView(bad, nullptr, &view, &extent), B_NO_TRANSLATOR);
	}
	BMessage message;
	// B_OK comes with an empty message here, so success alone doesn't tell a caller that there are
	// fields to read.
	EXPECT_EQ(roster.GetConfigurationMessage(wicketId, &message), B_OK);
	EXPECT_TRUE(message.IsEmpty());

	translator_load_report report;
	EXPECT_NE(roster.AddTranslators("/nonexistent/add-ons", &report), B_OK);
	EXPECT_EQ(report.error, "no add-on at /nonexistent/add-ons");
	// A failed load must leave the roster as it was. The size of stems serves as the earlier total
	// because count has been overwritten.
	EXPECT_EQ(roster.CountTranslators(), int32(stems.size()));
}

TEST(Roster, IdentifiesByBestScoreFirstLoadedOnATie)
{
	// Loaded Wicket first, then Sorrel: a bits stream is read by both with
	// the same score, and the first loaded wins.
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators((kAddOns + "/Wicket.so:" + kAddOns + "/Sorrel.so").c_str()),
		B_OK);
	ASSERT_EQ(roster.CountTranslators(), 2);

	TestStream bits(Sample("sunset.bits"));
	translator_info info{};
	ASSERT_EQ(roster.Identify(&bits, nullptr, &info), B_OK);
	EXPECT_EQ(info.type, B_TRANSLATOR_BITMAP);
	EXPECT_EQ(Stem(roster, info.translator), "Wicket");
	EXPECT_EQ(bits.Position(), 0);

	translator_info* all = nullptr;
	int32 count = 0;
	ASSERT_EQ(roster.GetTranslators(&bits, nullptr, &all, &count), B_OK);
	std::unique_ptr<translator_info[]> owned(all);
	ASSERT_EQ(count, 2);
	EXPECT_EQ(Stem(roster, all[0].translator), "Wicket");
	EXPECT_EQ(Stem(roster, all[1].translator), "Sorrel");

	// A GIF: only Wicket, with its first row.
	TestStream gif(Sample("plain.gif"));
	ASSERT_EQ(roster.Identify(&gif, nullptr, &info), B_OK);
	EXPECT_EQ(info.type, FourCC("GIF "));
	EXPECT_EQ(info.group, B_TRANSLATOR_BITMAP);
	EXPECT_STREQ(info.MIME, "image/gif");
	EXPECT_EQ(Stem(roster, info.translator), "Wicket");
	TestStream xpm(Sample("xpm-cpp2.xpm"));
	ASSERT_EQ(roster.Identify(&xpm, nullptr, &info), B_OK);
	EXPECT_EQ(Stem(roster, info.translator), "Sorrel");

	// Refusals: nothing reads it; a stream error is the most telling.
	TestStream text = TestStream::FromString("hello, this is not an image at all");
	EXPECT_EQ(roster.Identify(&text, nullptr, &info), B_NO_TRANSLATOR);
	EXPECT_EQ(roster.GetTranslators(&text, nullptr, &all, &count), B_NO_TRANSLATOR);
	EXPECT_EQ(count, 0);
	TestStream failing(Sample("plain.gif"));
	for (int n = 1; n <= 64; n++)
		failing.FailRead(n, B_IO_ERROR);
	EXPECT_EQ(roster.Identify(&failing, nullptr, &info), B_IO_ERROR);

	// Loaded the other way round, Sorrel wins the tie.
	BTranslatorRoster reversed;
	ASSERT_EQ(reversed.AddTranslators((kAddOns + "/Sorrel.so").c_str()), B_OK);
	ASSERT_EQ(reversed.AddTranslators((kAddOns + "/Wicket.so").c_str()), B_OK);
	ASSERT_EQ(reversed.Identify(&bits, nullptr, &info), B_OK);
	EXPECT_EQ(Stem(reversed, info.translator), "Sorrel");

	// Chosen by the tables, without identification: both list the bits
	// stream with the same score and write it, and the first loaded wins
	// again.
	translator_info chosen{};
	ASSERT_EQ(roster.FindTranslator(B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, &chosen), B_OK);
	EXPECT_EQ(Stem(roster, chosen.translator), "Wicket");
	ASSERT_EQ(reversed.FindTranslator(B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, &chosen), B_OK);
	EXPECT_EQ(Stem(reversed, chosen.translator), "Sorrel");
}

// Details asked of the whole roster are the answer of the add-on chosen,
// not of every add-on that accepts the stream; asked of one add-on, that
// add-on alone answers or refuses.
TEST(Roster, DetailsComeFromTheOneAddOnThatIdentified)
{
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators(kAddOns.c_str()), B_OK);
	ASSERT_GE(roster.CountTranslators(), 3);
	translator_id sorrel = 0;
	translator_id wicket = 0;
	for (translator_id id = 1; id <= roster.CountTranslators(); id++) {
		if (Stem(roster, id) == "Sorrel")
			sorrel = id;
		if (Stem(roster, id) == "Wicket")
			wicket = id;
	}
	ASSERT_NE(sorrel, 0);
	ASSERT_NE(wicket, 0);

	// Every add-on reads a bits stream and tells its size.
	TestStream bits(Sample("sunset.bits"));
	BMessage question;
	question.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
	translator_info info{};
	ASSERT_EQ(roster.Identify(&bits, &question, &info), B_OK);
	for (const char* key : {B_TRANSLATOR_EXT_DETAIL_WIDTH, B_TRANSLATOR_EXT_DETAIL_HEIGHT,
			 B_TRANSLATOR_EXT_DETAIL_FRAMES}) {
		type_code type = 0;
		int32 count = 0;
		ASSERT_EQ(question.GetInfo(key, &type, &count), B_OK) << key;
		EXPECT_EQ(count, 1) << key;
	}
	EXPECT_TRUE(question.HasData(B_TRANSLATOR_EXT_DETAILS, B_BOOL_TYPE));

	struct Case {
		const char* sample;
		translator_id id;
		status_t status;
		const char* onlyKey;  // a detail this add-on alone tells, or null
	};
	const Case cases[] = {
		{"xpm-cpp2.xpm", sorrel, B_OK, B_TRANSLATOR_EXT_DETAIL_CHARS_PER_PIXEL},
		{"xpm-cpp2.xpm", wicket, B_NO_TRANSLATOR, nullptr},
		{"plain.gif", wicket, B_OK, B_TRANSLATOR_EXT_DETAIL_FRAMES},
		{"plain.gif", sorrel, B_NO_TRANSLATOR, nullptr},
		{"sunset.bits", sorrel, B_OK, B_TRANSLATOR_EXT_DETAIL_WIDTH},
		{"plain.gif", roster.CountTranslators() + 1, B_NO_TRANSLATOR, nullptr},
		{"plain.gif", 0, B_NO_TRANSLATOR, nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.sample) + " by " + std::to_string(c.id));
		TestStream source(Sample(c.sample));
		BMessage asked;
		asked.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
		translator_info one{};
		EXPECT_EQ(roster.Identify(c.id, &source, &asked, &one), c.status);
		EXPECT_EQ(source.Position(), 0);
		if (c.status != B_OK) {
			EXPECT_EQ(asked.CountNames(), 1);
			continue;
		}
		EXPECT_EQ(one.translator, c.id);
		type_code type = 0;
		int32 count = 0;
		ASSERT_EQ(asked.GetInfo(c.onlyKey, &type, &count), B_OK);
		EXPECT_EQ(count, 1);
	}
}

// Compares bytes with the add-on's own output rather than a stored file. A change in Wicket's
// encoding shifts both sides alike, so a failure here points at the roster's choice or at how it
// passes the streams.
TEST(Roster, TranslatesAsTheChosenAddOnDoes)
{
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators(kAddOns.c_str()), B_OK);
	std::vector<uint8> gif = Sample("plain.gif");
	std::vector<uint8> expected = Direct("Wicket", gif, FourCC("GIF "), B_TRANSLATOR_BITMAP);

	// Identified first (null info), through an identified info, by id.
	TestStream source(gif);
	TestStream out;
	ASSERT_EQ(roster.Translate(&source, nullptr, nullptr, &out, B_TRANSLATOR_BITMAP), B_OK);
	EXPECT_EQ(out.Data(), expected);

	translator_info info{};
	// The translation above has read from source, so it is rewound first. No Seek is needed
	// between Identify and the next Translate, since Identify restores the position.
	source.Seek(0, SEEK_SET);
	ASSERT_EQ(roster.Identify(&source, nullptr, &info), B_OK);
	TestStream again;
	ASSERT_EQ(roster.Translate(&source, &info, nullptr, &again, B_TRANSLATOR_BITMAP), B_OK);
	EXPECT_EQ(again.Data(), expected);

	TestStream byId;
	source.Seek(0, SEEK_SET);
	// This overload takes the id in place of an info, so the caller picks the add-on and the
	// roster doesn't have to choose one.
	ASSERT_EQ(roster.Translate(info.translator, &source, nullptr, &byId, B_TRANSLATOR_BITMAP),
		B_OK);
	EXPECT_EQ(byId.Data(), expected);

	// By the tables, without identification.
	translator_info chosen{};
	// Only the two types are given and no stream is read. The info comes back with the source type
	// filled in as well as the add-on's id.
	ASSERT_EQ(roster.FindTranslator(FourCC("XPM "), B_TRANSLATOR_BITMAP, &chosen), B_OK);
	EXPECT_EQ(Stem(roster, chosen.translator), "Sorrel");
	EXPECT_EQ(chosen.type, FourCC("XPM "));
	// Sorrel reads XPM, but one matching end isn't enough: the same add-on must also write the
	// wanted type.
	EXPECT_EQ(roster.FindTranslator(FourCC("XPM "), FourCC("zzzz"), &chosen), B_NO_TRANSLATOR);

	// The same type: the add-on's copy, byte for byte.
	TestStream copySource(gif);
	TestStream copy;
	// With a null info the roster identifies the source as a GIF by itself before it finds that
	// the wanted type is the same.
	ASSERT_EQ(roster.Translate(&copySource, nullptr, nullptr, &copy, FourCC("GIF ")), B_OK);
	EXPECT_EQ(copy.Data(), gif);
}

TEST(Roster, DefaultIsOneRosterOfWhereAddOnsComeFrom)
{
	// In the build tree the directory beside the library's is build/add-ons.
	char* expected = realpath(TRANSKIT_ADDON_DIR, nullptr);
	// Both paths are resolved so that links or ".." in either can't make one directory look like
	// two. realpath returns null for a missing path, and EXPECT_STREQ takes two nulls as equal,
	// hence the checks before the comparison. The results come from malloc and go back with free.
	char* found = realpath(BTranslatorRoster::DefaultDirectory().c_str(), nullptr);
	ASSERT_NE(expected, nullptr);
	ASSERT_NE(found, nullptr);
	EXPECT_STREQ(found, expected);
	free(expected);
	free(found);

	// The suite runs with TRANSKIT_ADDONS naming that directory.
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	ASSERT_NE(roster, nullptr);
	// A second call must return the same pointer. The roster is shared by its callers, so the test
	// neither deletes it nor adds to it.
	EXPECT_EQ(BTranslatorRoster::Default(), roster);
	TestStream gif(Sample("plain.gif"));
	translator_info info{};
	ASSERT_EQ(roster->Identify(&gif, nullptr, &info), B_OK);
	EXPECT_EQ(Stem(*roster, info.translator), "Wicket");
}

TEST(Roster, AFileAlreadyLoadedIsNotLoadedAgain)
{
	// The same file by its path again, by another spelling of it, through a
	// symbolic link and a hard link, alone and inside lists and directories.
	std::string dir = MakeTempDir("roster-twice");
	ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
	std::string wicket = kAddOns + "/Wicket.so";
	std::string link = dir + "/gif.so";
	ASSERT_EQ(symlink(wicket.c_str(), link.c_str()), 0);
	// A hard link needs the same file system as the build tree; a copy is
	// another file.
	std::vector<std::string> agains
		= {wicket, kAddOns + "//./Wicket.so", link, wicket + ":" + link};
	std::string hard = dir + "/hard.so";
	if (::link(wicket.c_str(), hard.c_str()) == 0)
		agains.push_back(hard);
	std::string copy = dir + "/copy/Wicket.so";
	ASSERT_EQ(mkdir((dir + "/copy").c_str(), 0700), 0);
	WriteFileBytes(copy, ReadFileBytes(wicket));

	BTranslatorRoster roster;
	translator_load_report report;
	ASSERT_EQ(roster.AddTranslators(wicket.c_str(), &report), B_OK);
	EXPECT_TRUE(report.alreadyLoaded.empty());
	for (const std::string& again : agains) {
		SCOPED_TRACE(again);
		translator_load_report twice;
		EXPECT_EQ(roster.AddTranslators(again.c_str(), &twice), B_NOT_ALLOWED);
		EXPECT_EQ(roster.CountTranslators(), 1);
		EXPECT_FALSE(twice.alreadyLoaded.empty());
		EXPECT_NE(twice.error.find("already loaded"), std::string::npos) << twice.error;
	}
	for (const char* name : {"Wicket", "gif translator"}) {
		translator_load_report named;
		EXPECT_EQ(roster.AddTranslatorNamed(name, &named), B_NOT_ALLOWED) << name;
		EXPECT_EQ(roster.CountTranslators(), 1) << name;
	}

	// A directory holding it and others: only the others are loaded, and
	// the call succeeds; the second time it adds nothing.
	translator_load_report some;
	ASSERT_EQ(roster.AddTranslators(kAddOns.c_str(), &some), B_OK) << some.error;
	EXPECT_EQ(some.alreadyLoaded, std::vector<std::string>{wicket});
	EXPECT_TRUE(some.warnings.empty());
	translator_id* ids = nullptr;
	int32 count = 0;
	ASSERT_EQ(roster.GetAllTranslators(&ids, &count), B_OK);
	std::unique_ptr<translator_id[]> owned(ids);
	std::vector<std::string> stems;
	for (int32 i = 0; i < count; i++)
		stems.push_back(Stem(roster, ids[i]));
	EXPECT_EQ(std::count(stems.begin(), stems.end(), "Wicket"), 1);
	EXPECT_EQ(stems.front(), "Wicket");  // it keeps its place (and id)
	EXPECT_EQ(roster.AddTranslators(kAddOns.c_str()), B_NOT_ALLOWED);
	EXPECT_EQ(roster.CountTranslators(), count);

	// A copy is another file, and is loaded.
	EXPECT_EQ(roster.AddTranslators(copy.c_str()), B_OK);
	EXPECT_EQ(roster.CountTranslators(), count + 1);

	// One call naming the same file twice loads it once, the first name.
	BTranslatorRoster fresh;
	translator_load_report one;
	ASSERT_EQ(fresh.AddTranslators((link + ":" + wicket).c_str(), &one), B_OK);
	EXPECT_EQ(fresh.CountTranslators(), 1);
	EXPECT_EQ(one.alreadyLoaded, std::vector<std::string>{wicket});
	const char* path = nullptr;
	ASSERT_EQ(fresh.GetTranslatorFile(1, &path, nullptr), B_OK);
	EXPECT_EQ(std::string(path), link);
}
