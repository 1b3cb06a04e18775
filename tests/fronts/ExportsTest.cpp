// What each add-on publishes: exactly the nine symbols, names, version and
// both format tables, float bit patterns included.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <set>

#include "TestFiles.h"

namespace {

// Runs nm through a shell, with the path in single quotes so that spaces survive. If the command
// can't be started the set is empty, which a comparison with the expected names then reports as a
// mismatch.
std::set<std::string> DynamicSymbols(const std::string& path)
{
	std::set<std::string> symbols;
	std::string command = "nm -D --defined-only '" + path + "'";
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return symbols;
	char line[512];
	while (fgets(line, sizeof(line), pipe) != nullptr) {
		char address[64], kind[8], name[400];
		// A defined symbol's line has an address, a kind letter and a name; lines without all
		// three are skipped. Each width is one less than its buffer, leaving room for the
		// terminating null.
		if (sscanf(line, "%63s %7s %399s", address, kind, name) == 3)
			symbols.insert(name);
	}
	pclose(pipe);
	return symbols;
}

// One expected table entry. The type and group are text of four characters, which Code() packs
// into a number.
struct Row {
	const char* type;
	const char* group;
	uint32 quality;  // float32 bit patterns
	uint32 capability;
	const char* mime;
	const char* name;
};

// IEEE 754 single precision: 0x3F800000 is 1.0 and 0x3F000000 is 0.5, both exact, while 0x3ECCCCCD
// and 0x3F19999A are the floats nearest to 0.4 and 0.6. Comparing bits leaves no rounding
// tolerance.
constexpr uint32 k04 = 0x3ECCCCCD, k06 = 0x3F19999A, k05 = 0x3F000000, k10 = 0x3F800000;

// Puts the first character in the highest byte, so "bits" gives 0x62697473. The uint8 casts keep a
// negative char from spreading its sign into the other bytes.
uint32 Code(const char* text)
{
	return (uint32(uint8(text[0])) << 24) | (uint32(uint8(text[1])) << 16)
		| (uint32(uint8(text[2])) << 8) | uint32(uint8(text[3]));
}

// Compares by position, so the order of rows counts. The table must have one entry beyond the
// expected rows, since that entry is read too.
void ExpectTable(const translation_format* table, const std::vector<Row>& rows)
{
	for (size_t i = 0; i < rows.size(); i++) {
		SCOPED_TRACE(i);
		const translation_format& row = table[i];
		EXPECT_EQ(row.type, Code(rows[i].type));
		EXPECT_EQ(row.group, Code(rows[i].group));
		EXPECT_EQ(std::bit_cast<uint32>(row.quality), rows[i].quality);
		EXPECT_EQ(std::bit_cast<uint32>(row.capability), rows[i].capability);
		EXPECT_STREQ(row.MIME, rows[i].mime);
		EXPECT_STREQ(row.name, rows[i].name);
		// Unused bytes of both text fields and the fill are zero.
		const uint8* bytes = reinterpret_cast<const uint8*>(&row);
		// The MIME text starts at byte 16, after four 4-byte fields, and the name at 267. For
		// "image/png", 9 characters long, the check starts at byte 25, its terminating null.
		for (size_t at = 16 + strlen(row.MIME); at < 267; at++)
			ASSERT_EQ(bytes[at], 0) << at;
		for (size_t at = 267 + strlen(row.name); at < 520; at++)
			ASSERT_EQ(bytes[at], 0) << at;
	}
	const uint8* end = reinterpret_cast<const uint8*>(&table[rows.size()]);
	// An entry of zeros throughout ends the table, so a row more than expected fails here.
	for (size_t at = 0; at < sizeof(translation_format); at++)
		ASSERT_EQ(end[at], 0) << "terminator byte " << at;
}

}  // namespace

TEST(Exports, EachAddOnExportsExactlyTheNineSymbols)
{
	const std::set<std::string> nine = {"translatorName", "translatorInfo", "translatorVersion",
		"inputFormats", "outputFormats", "Identify", "Translate", "MakeConfig", "GetConfigMessage"};
	// Whole sets are compared, so an extra symbol fails just as a missing one does.
	for (const char* name : {"Wicket", "Sorrel", "Bramble"}) {
		SCOPED_TRACE(name);
		EXPECT_EQ(DynamicSymbols(std::string(TRANSKIT_ADDON_DIR) + "/" + name + ".so"), nine);
	}
}

TEST(Exports, WicketPublishesItsNameVersionAndTables)
{
	LoadedAddOn wicket("Wicket");
	ASSERT_TRUE(wicket.IsLoaded());
	EXPECT_STREQ(wicket.name, "GIF Translator");
	// Searching backwards from position 0 can match only at the start, which makes this a prefix
	// test.
	EXPECT_EQ(std::string(wicket.info).rfind("GIF Translator Version 1.0 ", 0), 0u);
	EXPECT_GT(strlen(wicket.info), strlen("GIF Translator Version 1.0 "));
	EXPECT_EQ(*wicket.version, 100);
	ExpectTable(wicket.inputFormats,
		{
			{"GIF ", "bits", k10, k10, "image/gif", "GIF image"},
			{"bits", "bits", k04, k06, "image/x-be-bitmap", "Be Bitmap Format"},
			{"GIF ", "kmed", k10, k10, "image/gif", "GIF image"},
			{"kmed", "kmed", k05, k06, "image/x-kovo-animated-bitmap",
				"Kovo Animated Bitmap Format"},
		});
	// The ratings turn round here: as output, bits has 1.0 for both and GIF the lower values.
	ExpectTable(wicket.outputFormats,
		{
			{"GIF ", "bits", k05, k04, "image/gif", "GIF image"},
			{"bits", "bits", k10, k10, "image/x-be-bitmap", "Be Bitmap Format"},
		});
}

TEST(Exports, SorrelPublishesItsNameVersionAndTables)
{
	LoadedAddOn sorrel("Sorrel");
	ASSERT_TRUE(sorrel.IsLoaded());
	EXPECT_STREQ(sorrel.name, "XPM Translator");
	EXPECT_EQ(std::string(sorrel.info).rfind("XPM Translator Version 1.0 ", 0), 0u);
	EXPECT_EQ(*sorrel.version, 100);
	ExpectTable(sorrel.inputFormats,
		{
			{"XPM ", "bits", k10, k10, "image/x-xpm", "XPM image"},
			{"bits", "bits", k04, k06, "image/x-be-bitmap", "Be Bitmap Format"},
		});
	ExpectTable(sorrel.outputFormats,
		{
			{"XPM ", "bits", k05, k04, "image/x-xpm", "XPM image"},
			{"bits", "bits", k10, k10, "image/x-be-bitmap", "Be Bitmap Format"},
		});
}

TEST(Exports, BramblePublishesItsNameVersionAndTables)
{
	LoadedAddOn bramble("Bramble");
	ASSERT_TRUE(bramble.IsLoaded());
	EXPECT_STREQ(bramble.name, "PNG Translator");
	EXPECT_EQ(std::string(bramble.info).rfind("PNG Translator Version 1.0 ", 0), 0u);
	EXPECT_EQ(*bramble.version, 100);
	// The float nearest to 0.8.
	constexpr uint32 k08 = 0x3F4CCCCD;
	ExpectTable(bramble.inputFormats,
		{
			{"PNG ", "bits", k10, k10, "image/png", "PNG image"},
			{"bits", "bits", k04, k06, "image/x-be-bitmap", "Be Bitmap Format"},
			{"APNG", "kmed", k10, k10, "image/apng", "APNG image"},
			{"kmed", "kmed", k04, k06, "image/x-kovo-animated-bitmap",
				"Kovo Animated Bitmap Format"},
		});
	ExpectTable(bramble.outputFormats,
		{
			{"PNG ", "bits", k10, k08, "image/png", "PNG image"},
			{"bits", "bits", k10, k10, "image/x-be-bitmap", "Be Bitmap Format"},
			{"APNG", "kmed", k10, k08, "image/apng", "APNG image"},
		});
}

TEST(Exports, GetConfigMessageLeavesTheMessageAlone)
{
	for (const char* name : {"Wicket", "Sorrel", "Bramble"}) {
		LoadedAddOn addOn(name);
		ASSERT_TRUE(addOn.IsLoaded());
		BMessage message('abcd');
		// A field put in beforehand lets the checks below notice a removal or a changed value as
		// well as an addition.
		message.AddInt32("threshold", 5);
		EXPECT_EQ(addOn.GetConfigMessage(&message), B_OK);
		EXPECT_EQ(message.what, uint32('abcd'));
		EXPECT_EQ(message.CountNames(), 1);
		int32 value = 0;
		EXPECT_EQ(message.FindInt32("threshold", &value), B_OK);
		EXPECT_EQ(value, 5);
	}
}
