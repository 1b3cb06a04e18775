// The host's argument parsing and output helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "ExtensionArgs.h"
#include "Json.h"
#include "SettingsVocabulary.h"
#include "StatusName.h"
#include "TypeCode.h"

TEST(TypeCode, ParsesCodesAliasesAndNumbers)
{
	// Quotes are stripped, three letters are padded with a blank, and a known code is found in
	// either case, so "BITS" becomes "bits".
	EXPECT_EQ(ParseTypeCode("GIF "), FourCC("GIF "));
	EXPECT_EQ(ParseTypeCode("'GIF '"), FourCC("GIF "));
	EXPECT_EQ(ParseTypeCode("gif"), FourCC("GIF "));
	EXPECT_EQ(ParseTypeCode("XPM"), FourCC("XPM "));
	EXPECT_EQ(ParseTypeCode("BITS"), FourCC("bits"));
	EXPECT_EQ(ParseTypeCode("kmed"), FourCC("kmed"));
	EXPECT_EQ(ParseTypeCode("0"), 0u);
	// The hex form holds the four ASCII bytes in reading order: 62 69 74 73 spell "bits".
	EXPECT_EQ(ParseTypeCode("0x62697473"), FourCC("bits"));
	EXPECT_EQ(ParseTypeCode("abcd"), FourCC("abcd"));
	EXPECT_FALSE(ParseTypeCode("toolong"));
	EXPECT_FALSE(ParseTypeCode(""));
	EXPECT_EQ(TypeCodeText(FourCC("GIF ")), "GIF ");
	EXPECT_EQ(TypeCodeText(0), "0x00000000");
}

TEST(ExtensionArgs, BuildsFieldsFromTheAddOnsVocabulary)
{
	// The named settings are those the built add-ons describe.
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators(TRANSKIT_ADDON_DIR), B_OK);
	SettingsVocabulary vocabulary;
	vocabulary.Learn(roster);
	BMessage message;
	std::string error;
	// Untyped names get their field type from the vocabulary. The "type:name=value" forms bring
	// their own, so x, y and z need no add-on that describes them.
	for (const char* setting : {"dither=true", "interlace=0", "palette=Optimized",
			 "transparency=chromakey", "threshold=200", "chromakey=1,2,3", "int32:x=7", "bool:y=1",
			 "data:z=0a0B0c", "int32:threshold=-5"}) {
		ASSERT_TRUE(AddExtensionSetting(&message, setting, vocabulary, &error))
			<< setting << ": " << error;
	}
	bool flag = false;
	EXPECT_EQ(message.FindBool("dither", &flag), B_OK);
	EXPECT_TRUE(flag);
	EXPECT_EQ(message.FindBool("interlace", &flag), B_OK);
	EXPECT_FALSE(flag);
	int32 number = 0;
	EXPECT_EQ(message.FindInt32("palette", &number), B_OK);
	// A choice given by name is stored as its number.
	EXPECT_EQ(number, 2);
	EXPECT_EQ(message.FindInt32("transparency", &number), B_OK);
	EXPECT_EQ(number, 1);
	EXPECT_EQ(message.FindInt32("threshold", &number), B_OK);
	EXPECT_EQ(number, 200);
	// The second setting for threshold adds a value at index 1 and leaves the 200 at index 0.
	EXPECT_EQ(message.FindInt32("threshold", 1, &number), B_OK);
	EXPECT_EQ(number, -5);  // the typed form is raw
	EXPECT_EQ(message.FindInt32("x", &number), B_OK);
	EXPECT_EQ(number, 7);
	const void* data;
	ssize_t size;
	ASSERT_EQ(message.FindData("chromakey", B_RGB_COLOR_TYPE, &data, &size), B_OK);
	ASSERT_EQ(size, 4);
	// Three decimal numbers become four bytes, the last of them 0.
	EXPECT_EQ(memcmp(data, "\x01\x02\x03\x00", 4), 0);
	ASSERT_EQ(message.FindData("z", B_RGB_COLOR_TYPE, &data, &size), B_OK);
	ASSERT_EQ(size, 3);
	EXPECT_EQ(memcmp(data, "\x0a\x0b\x0c", 3), 0);

	// Besides malformed text, this holds values that parse but are out of range, such as
	// threshold=257. threshold=-1 fails here although int32:threshold=-5 passed above, because the
	// typed form skips the range check.
	for (const char* bad : {"dither=maybe", "palette=rainbow", "threshold=12x", "chromakey=1,2",
			 "chromakey=1,2,300", "nokey", "=1", "unknown=1", "float:x=1", "data:z=abc",
			 "threshold=99999999999", "palette=5", "palette=-1", "transparency=3", "threshold=-1",
			 "threshold=257", "speed=0", "speed=11", "loop=-2"}) {
		EXPECT_FALSE(AddExtensionSetting(&message, bad, vocabulary, &error)) << bad;
		EXPECT_FALSE(error.empty());
	}
	// The syntax check gets no vocabulary, so it cannot know that "rainbow" is no palette. It can
	// refuse int32:x=y, whose type stands in the text.
	EXPECT_TRUE(CheckExtensionSyntax("palette=rainbow", &error));
	EXPECT_FALSE(CheckExtensionSyntax("int32:x=y", &error));
	EXPECT_FALSE(CheckExtensionSyntax("nokey", &error));
}

TEST(Json, EscapesAndFormats)
{
	EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
	EXPECT_EQ(JsonFloat(1.0f), "1.0");
	// 0.4f widened to double is about 0.4000000060; the text must stay at the short form.
	EXPECT_EQ(JsonFloat(0.4f), "0.4");
	EXPECT_EQ(JsonFloat(0.6f), "0.6");
	EXPECT_EQ(DescribeStatus(B_ILLEGAL_DATA), "B_ILLEGAL_DATA (0x80004801)");
	// A status without a name shows its number and the same 32 bits in hex.
	EXPECT_EQ(DescribeStatus(-5), "error -5 (0xFFFFFFFB)");
}
