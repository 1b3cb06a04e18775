#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ColorSpec.h"

namespace {

struct Case {
	const char* line;
	size_t cpp;
	const char* expected;  // "RRGGBBAA" or "refused"
};

std::string Parse(const std::string& line, size_t cpp)
{
	rgb_color color{1, 2, 3, 4};
	if (ParseColorLine(line.data(), line.size(), cpp, &color) != B_OK) {
		// A refused line stores nothing.
		EXPECT_EQ(color.red + color.green + color.blue + color.alpha, 10) << line;
		return "refused";
	}
	char text[9];
	snprintf(text, sizeof(text), "%02X%02X%02X%02X", color.red, color.green, color.blue,
		color.alpha);
	return text;
}

}  // namespace

TEST(ColorSpec, Lines)
{
	const Case cases[] = {
		// Hexadecimal values: 3, 6, 9 or 12 digits, either case, no blank
		// needed; each group gives the high bits of its channel.
		{"x c #FF0000", 1, "FF0000FF"},
		{"x c#ff0000", 1, "FF0000FF"},
		{"x c #FFFF80800000", 1, "FF8000FF"},
		{"x c #F00", 1, "F00000FF"},
		{"x c #3a7", 1, "30A070FF"},
		{"x c #ccc", 1, "C0C0C0FF"},
		{"x c #fff000000", 1, "FF0000FF"},
		{"x c #FFFFFF800", 1, "FFFF80FF"},
		{"x c #1234", 1, "refused"},
		{"x c #FF000080", 1, "refused"},
		{"x c #", 1, "refused"},
		{"x c #12345G", 1, "refused"},
		{"x c #123456 trailing", 1, "123456FF"},
		// Transparent: any case, any value that starts so.
		{"x c None", 1, "FFFFFF00"},
		{"x c none", 1, "FFFFFF00"},
		{"x c NONE", 1, "FFFFFF00"},
		{"x c Transparent", 1, "FFFFFF00"},
		{"x c nonesuch", 1, "FFFFFF00"},
		{"x c non", 1, "000000FF"},
		// Names in any case; the value's words joined by single blanks;
		// unknown names are black.
		{"x c white", 1, "FFFFFFFF"},
		{"x c white smoke", 1, "F5F5F5FF"},
		{"x c yellow", 1, "FFFF00FF"},
		{"x c violet", 1, "EE82EEFF"},
		{"x c snow", 1, "FFFAFAFF"},
		{"x c gray50", 1, "7F7F7FFF"},
		{"x c grey100", 1, "FFFFFFFF"},
		{"x c dark slate gray", 1, "2F4F4FFF"},
		{"x c DarkSlateGray", 1, "2F4F4FFF"},
		{"x c Dark Slate Gray", 1, "2F4F4FFF"},
		{"x c darkslategray", 1, "2F4F4FFF"},
		{"x c DARKGREEN", 1, "006400FF"},
		{"x c dark  slate\tgray", 1, "2F4F4FFF"},
		{"x c White", 1, "FFFFFFFF"},
		{"x c Red", 1, "FF0000FF"},
		{"x c RED", 1, "FF0000FF"},
		{"x c darkslate gray", 1, "000000FF"},
		{"x c red   ", 1, "FF0000FF"},
		{"x c red\tm white", 1, "FF0000FF"},
		// Several keys: c counts, else g, g4, m; s only when alone.
		{"x c red m white", 1, "FF0000FF"},
		{"x m white c red", 1, "FF0000FF"},
		{"x c dark green m black", 1, "006400FF"},
		{"X s iconColor2 m white c white", 1, "FFFFFFFF"},
		{"x s None c red", 1, "FF0000FF"},
		{"x s background c red", 1, "FF0000FF"},
		{"x g4 #808080 c red", 1, "FF0000FF"},
		{"x g #808080 c red", 1, "FF0000FF"},
		{"x m white g #808080", 1, "808080FF"},
		{"x m white g4 #404040", 1, "404040FF"},
		{"x g4 #404040 g #808080", 1, "808080FF"},
		{"x m white", 1, "FFFFFFFF"},
		{"x s None", 1, "FFFFFF00"},
		{"x s background", 1, "000000FF"},
		{"x s background m black", 1, "000000FF"},
		{"x c m white", 1, "FFFFFFFF"},
		{"x c red c blue", 1, "FF0000FF"},
		{"x c #FF00 m white", 1, "refused"},
		{"x cred", 1, "FF0000FF"},
		// Keys and what must follow the code.
		{"x C red", 1, "refused"},
		{"x q red", 1, "refused"},
		{"x g5 red", 1, "000000FF"},  // the key g against "5 red"
		{"x", 1, "refused"},
		{"x   ", 1, "refused"},
		{"x c", 1, "000000FF"},
		// The code is never read as whitespace or key, whatever it holds.
		{"  c None", 2, "FFFFFF00"},
		{"cc c #010203", 2, "010203FF"},
		{"\xE9\xFF c #010203", 2, "010203FF"},
		{"abcdef c blue", 6, "0000FFFF"},
		// A line shorter than its code is refused.
		{"ab", 3, "refused"},
		{"", 1, "refused"},
		{"abc", 3, "refused"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Parse(c.line, c.cpp), c.expected) << '"' << c.line << "\" cpp " << c.cpp;
}

// A name the database does not hold is told, as the line gave it (words
// joined by single blanks, cut to a readable length); a known one is not.
TEST(ColorSpec, UnknownNamesAreTold)
{
	struct NameCase {
		const char* line;
		bool unknown;
		const char* name;
	};
	const NameCase cases[] = {
		{"x c red", false, ""},
		{"x c None", false, ""},
		{"x c #ccc", false, ""},
		{"x c opaque", true, "opaque"},
		{"x c  Foo \t  Bar m white", true, "Foo Bar"},
		{"x s iconColor1", true, "iconColor1"},
		{"x s iconColor1 m black", false, ""},
		{"x c", true, ""},
		{"x c a-very-long-colour-name-that-no-database-holds-at-all", true,
			"a-very-long-colour-name-that-no-database"},
	};
	for (const NameCase& c : cases) {
		rgb_color color{};
		UnknownColorName unknown;
		std::string line = c.line;
		ASSERT_EQ(ParseColorLine(line.data(), line.size(), 1, &color, &unknown), B_OK) << c.line;
		EXPECT_EQ(unknown.found, c.unknown) << c.line;
		EXPECT_STREQ(unknown.text, c.name) << c.line;
		if (c.unknown) {
			EXPECT_EQ(color.red + color.green + color.blue, 0) << c.line;
		}
	}
}

TEST(ColorSpec, BytesAboveAsciiAreOrdinaryNameCharacters)
{
	EXPECT_EQ(Parse("x c r\xE9"
					"d",
				  1),
		"000000FF");
	EXPECT_EQ(Parse("x c \xFF\xFE", 1), "000000FF");
}
