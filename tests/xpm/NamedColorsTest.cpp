/*
 * Checks a fixed table of named colours and the lookup over it. The table is pinned by the names
 * at the ends of its runs, by sample colour values, and by comparing its source file byte for byte
 * with what the generator script writes. The lookup is driven from the table itself, so a new row
 * is covered without a new case, but the counts and indices of the order test must move with it.
 * The generator test needs python3 and the system colour database and is skipped without them.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include <unistd.h>

#include "NamedColors.h"
#include "TestFiles.h"

namespace {

std::string NameAt(size_t index)
{
	return namedColors[index].name;
}

}  // namespace

TEST(NamedColors, HoldTheX11ListInItsOrder)
{
	ASSERT_EQ(kNamedColorCount, 752u);
	EXPECT_EQ(NameAt(0), "snow");
	EXPECT_EQ(NameAt(751), "LightGreen");
	// The runs: 224 base names, 312 shades, 202 grey levels, 14 late names.
	EXPECT_EQ(NameAt(1), "ghost white");
	EXPECT_EQ(NameAt(2), "GhostWhite");
	EXPECT_EQ(NameAt(223), "thistle");
	// Each run starts at the sum of the lengths before it: 224 + 312 = 536 is the first grey level
	// and 536 + 202 = 738 the first late name.
	EXPECT_EQ(NameAt(224), "snow1");
	EXPECT_EQ(NameAt(535), "thistle4");
	EXPECT_EQ(NameAt(536), "gray0");
	EXPECT_EQ(NameAt(537), "grey0");
	EXPECT_EQ(NameAt(737), "grey100");
	EXPECT_EQ(NameAt(738), "dark grey");

	std::set<std::string> names;
	size_t longest = 0;
	for (const NamedColor& entry : namedColors) {
		names.insert(entry.name);
		longest = std::max(longest, strlen(entry.name));
		EXPECT_EQ(entry.color.alpha, 255) << entry.name;
	}
	// The set compares exact spelling, so two rows that differ only in case pass here; the lookup
	// test catches them, since one of them would not get its own address back.
	EXPECT_EQ(names.size(), kNamedColorCount);
	EXPECT_EQ(longest, 22u);
}

TEST(NamedColors, TellingRows)
{
	struct Row {
		const char* name;
		uint8 red, green, blue;
	};
	const Row rows[] = {
		{"snow", 255, 250, 250},
		{"white", 255, 255, 255},
		{"white smoke", 245, 245, 245},
		{"gray", 190, 190, 190},
		{"grey", 190, 190, 190},
		{"gray50", 127, 127, 127},
		{"green", 0, 255, 0},
		{"maroon", 176, 48, 96},
		{"purple", 160, 32, 240},
		{"navy", 0, 0, 128},
		{"yellow", 255, 255, 0},
		{"yellow green", 154, 205, 50},
		{"violet", 238, 130, 238},
		{"violet red", 208, 32, 144},
		{"LightGreen", 144, 238, 144},
	};
	for (const Row& row : rows) {
		const NamedColor* entry = FindNamedColor(row.name, strlen(row.name));
		ASSERT_NE(entry, nullptr) << row.name;
		EXPECT_EQ(entry->color.red, row.red) << row.name;
		EXPECT_EQ(entry->color.green, row.green) << row.name;
		EXPECT_EQ(entry->color.blue, row.blue) << row.name;
	}
}

TEST(NamedColors, LookupIgnoresCaseAndFindsEveryEntry)
{
	for (const NamedColor& entry : namedColors) {
		std::string upper = entry.name;
		std::string lower = entry.name;
		for (char& c : upper)
			c = char(toupper(static_cast<unsigned char>(c)));
		for (char& c : lower)
			c = char(tolower(static_cast<unsigned char>(c)));
		// Comparing addresses is stricter than comparing colours: "gray" and "grey" share 190,
		// 190, 190 but must each find their own row.
		EXPECT_EQ(FindNamedColor(entry.name, strlen(entry.name)), &entry) << entry.name;
		EXPECT_EQ(FindNamedColor(upper.data(), upper.size()), &entry) << upper;
		EXPECT_EQ(FindNamedColor(lower.data(), lower.size()), &entry) << lower;
	}
	// Blanks count: "Dark Slate Gray" is "dark slate gray", "darkslategray"
	// is "DarkSlateGray", a doubled or trailing blank is neither.
	EXPECT_EQ(FindNamedColor("Dark Slate Gray", 15), FindNamedColor("dark slate gray", 15));
	EXPECT_EQ(FindNamedColor("darkslategray", 13), FindNamedColor("DarkSlateGray", 13));
	for (const char* miss : {"dark  slate gray", "snow ", "sno", "", "DebianRed", "darkslate gray"})
		EXPECT_EQ(FindNamedColor(miss, strlen(miss)), nullptr) << miss;
	// The length counts, not a terminator: "snowflake" cut to 4 is "snow".
	EXPECT_EQ(FindNamedColor("snowflake", 4), &namedColors[0]);
	EXPECT_EQ(FindNamedColor("SNOWflake", 4), &namedColors[0]);
}

TEST(NamedColors, CommittedTableIsWhatTheGeneratorMakes)
{
	const char* database = "/etc/X11/rgb.txt";
	if (access(database, R_OK) != 0 || system("python3 -c '' 2>/dev/null") != 0)
		GTEST_SKIP() << "needs python3 and the X11 colour database (x11-common)";
	std::string dir = MakeTempDir("named-colors");
	ASSERT_FALSE(dir.empty());
	std::string generated = dir + "/NamedColors.cpp";
	std::string command = "python3 '" + SourcePath("tools/gen-named-colors.py") + "' " + database
		+ " '" + generated + "' >/dev/null";
	ASSERT_EQ(system(command.c_str()), 0);
	// A hand edit of the committed file that the script does not reproduce fails here, whitespace
	// included.
	EXPECT_EQ(ReadFileBytes(generated),
		ReadFileBytes(SourcePath("translators/xpm/NamedColors.cpp")));
}
