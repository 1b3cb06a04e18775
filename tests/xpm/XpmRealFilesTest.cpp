// Real XPM files from Debian packages, each for one of the reader's rules,
// read through the loaded module and checked against libXpm's parse of the
// same file:
//   ghostscript-gs_l.xpm      libgs10-common   "s iconColor1\tm black\tc black"
//   wm-icons-calculator.xpm   wm-icons         "c White", "c Black", "c gray85"
//   emacs-letter.xpm          emacs-common     "c opaque", a name X lacks too
//   xbill-bsd.xpm             xbill            "28 24 6 1 XPMEXT", extensions
//   wm-icons-linux.xpm        wm-icons         colour lines commented out
//   icewm-win95-maximize.xpm  icewm-common     "c #000", "c #ccc"
// bench/bench-xpm-real.sh runs the same comparison over every installed file.
#include <gtest/gtest.h>

#include <X11/xpm.h>
#include <map>
#include <string>

#include "TestFiles.h"
#include "TestStream.h"
#include "XpmTestSupport.h"

namespace {

constexpr uint32 kXpm = FourCC("XPM ");
constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kTransparent = 0x00FFFFFF;
constexpr uint32 kBlack = 0xFF000000;

std::string FixturePath(const std::string& name)
{
	return SourcePath("tests/xpm/fixtures/" + name);
}

struct Reading {
	status_t status;
	std::vector<uint8> bytes;
};

Reading ReadWithAddOn(const std::string& name)
{
	LoadedAddOn addOn("Sorrel");
	EXPECT_TRUE(addOn.IsLoaded());
	TestStream source(ReadFileBytes(FixturePath(name)));
	translator_info info{};
	EXPECT_EQ(addOn.Identify(&source, nullptr, nullptr, &info, kBits), B_OK) << name;
	EXPECT_EQ(info.type, kXpm) << name;
	source.Seek(0, SEEK_SET);
	TestStream destination;
	Reading reading;
	reading.status = addOn.Translate(&source, &info, nullptr, kBits, &destination);
	reading.bytes = destination.Data();
	return reading;
}

// libXpm's pixels of the file, each pixel's code mapped through colors.
Pixels LibXpmPixels(const std::string& name, const std::map<std::string, uint32>& colors)
{
	Pixels pixels;
	XpmImage image;
	std::string path = FixturePath(name);
	if (XpmReadFileToXpmImage(path.data(), &image, nullptr) != XpmSuccess) {
		ADD_FAILURE() << "libXpm refused " << name;
		return pixels;
	}
	pixels.width = int(image.width);
	pixels.height = int(image.height);
	for (unsigned i = 0; i < image.width * image.height; i++) {
		std::string code(image.colorTable[image.data[i]].string, image.cpp);
		auto color = colors.find(code);
		if (color == colors.end()) {
			ADD_FAILURE() << name << ": no colour given for code '" << code << "'";
			break;
		}
		pixels.argb.push_back(color->second);
	}
	XpmFreeXpmImage(&image);
	return pixels;
}

}  // namespace

// The colour table as X reads it (the c key of a line counts, names in any
// case, #RGB values), an unknown name opaque black; the pixels are libXpm's.
TEST(XpmRealFiles, ColourTablesReadAsXReadsThem)
{
	struct Case {
		const char* name;
		std::map<std::string, uint32> colors;
	};
	const Case cases[] = {
		// "s iconColorN\tm black\tc blue": the c value.
		{"ghostscript-gs_l.xpm",
			{{" ", kTransparent}, {".", kBlack}, {"X", 0xFFFFFFFF}, {"o", 0xFF0000FF}}},
		// "White" and "Black" in any case; "gray85".
		{"wm-icons-calculator.xpm",
			{{" ", kTransparent}, {".", 0xFF808080}, {"X", 0xFFFFFFFF}, {"o", kBlack},
				{"O", 0xFFD9D9D9}}},
		// "opaque" names no colour: black.
		{"emacs-letter.xpm", {{".", kBlack}, {" ", kTransparent}}},
		// "XPMEXT" after the four values and the extension strings after the
		// last row are not read; each code is followed by five blanks.
		{"xbill-bsd.xpm",
			{{" ", 0xFFE0FFFF}, {".", 0xFFCD5C5C}, {"X", 0xFF888888}, {"o", 0xFFFFFFFF},
				{"O", 0xFF000000}, {"+", 0xFFCCCCCC}}},
		// "#000" and "#ccc": one digit a channel, its high four bits.
		{"icewm-win95-maximize.xpm", {{".", kBlack}, {" ", 0xFFC0C0C0}}},
	};
	for (const Case& c : cases) {
		Reading reading = ReadWithAddOn(c.name);
		ASSERT_EQ(reading.status, B_OK) << c.name;
		Pixels ours = DecodeBits(reading.bytes);
		Pixels expected = LibXpmPixels(c.name, c.colors);
		ASSERT_GT(expected.width, 0) << c.name;
		EXPECT_EQ(Describe(ours), Describe(expected)) << c.name;
	}
}

// The file keeps its old colour lines inside a comment; their quotes start
// strings, so they become the colour table, the real colour lines are read
// as the first seven pixel rows, and the first seven real rows land in rows
// 7 to 13 in the old, yellower colours. libXpm skips the comment.
TEST(XpmRealFiles, QuotesInACommentStartStrings)
{
	Reading reading = ReadWithAddOn("wm-icons-linux.xpm");
	ASSERT_EQ(reading.status, B_OK);
	Pixels ours = DecodeBits(reading.bytes);
	ASSERT_EQ(ours.width, 14);
	ASSERT_EQ(ours.height, 14);

	const std::map<std::string, uint32> oldColors = {{".", kTransparent}, {"e", 0xFF808000},
		{"#", kBlack}, {"b", 0xFF808080}, {"c", 0xFFFFFF00}, {"d", 0xFFC0C000}, {"a", 0xFFFFFFFF}};
	Pixels real = LibXpmPixels("wm-icons-linux.xpm", oldColors);
	ASSERT_EQ(real.width, 14);
	for (int y = 7; y < 14; y++) {
		for (int x = 0; x < 14; x++) {
			ASSERT_EQ(ours.argb[size_t(y * 14 + x)], real.argb[size_t((y - 7) * 14 + x)])
				<< "(" << x << ", " << y << ")";
		}
	}
	// Row 0 is the string ". c None": "." is transparent, the blank after it
	// is no code, so the rest of the first row stays zero.
	EXPECT_EQ(ours.argb[0], kTransparent);
	for (int x = 1; x < 14; x++)
		EXPECT_EQ(ours.argb[size_t(x)], 0u) << x;
}
