// libXpm as the peer: it reads every XPM our writer produces to the same
// pixels, and on well-formed files (hexadecimal colours, exact-case names,
// the "c" key first) our reader agrees with it.
#include <gtest/gtest.h>

#include <X11/xpm.h>
#include <cstring>
#include <string>
#include <strings.h>

#include "TestFiles.h"
#include "TestStream.h"
#include "XpmReader.h"
#include "XpmTestSupport.h"
#include "XpmWriter.h"

namespace {

// One of libXpm's colour strings as 0xAARRGGBB, the way our reader gives
// it: transparent white for None, opaque for hex and database names.
bool ResolveColor(const char* value, uint32* argb)
{
	if (value == nullptr)
		return false;
	if (strcasecmp(value, "None") == 0) {
		*argb = 0x00FFFFFF;
		return true;
	}
	size_t length = strlen(value);
	unsigned r, g, b;
	if (value[0] == '#' && length == 7 && sscanf(value + 1, "%2x%2x%2x", &r, &g, &b) == 3) {
		*argb = 0xFF000000u | (r << 16) | (g << 8) | b;
		return true;
	}
	if (value[0] == '#' && length == 13
		&& sscanf(value + 1, "%2x%*2x%2x%*2x%2x", &r, &g, &b) == 3) {
		*argb = 0xFF000000u | (r << 16) | (g << 8) | b;
		return true;
	}
	uint32 rgb;
	if (!LookUpX11Color(value, &rgb))
		return false;
	*argb = 0xFF000000u | rgb;
	return true;
}

// The pixels libXpm reads from text, or an empty picture.
Pixels ReadWithLibXpm(const std::string& text)
{
	Pixels pixels;
	XpmImage image;
	std::string copy = text;
	if (XpmCreateXpmImageFromBuffer(copy.data(), &image, nullptr) != XpmSuccess) {
		ADD_FAILURE() << "libXpm refused the text";
		return pixels;
	}
	std::vector<uint32> table;
	for (unsigned i = 0; i < image.ncolors; i++) {
		uint32 argb = 0;
		EXPECT_TRUE(ResolveColor(image.colorTable[i].c_color, &argb))
			<< (image.colorTable[i].c_color ? image.colorTable[i].c_color : "(none)");
		table.push_back(argb);
	}
	pixels.width = int(image.width);
	pixels.height = int(image.height);
	for (unsigned i = 0; i < image.width * image.height; i++)
		pixels.argb.push_back(table.at(image.data[i]));
	XpmFreeXpmImage(&image);
	return pixels;
}

Pixels ReadWithUs(const std::string& text)
{
	TestStream source = TestStream::FromString(text);
	TestStream destination;
	EXPECT_EQ(ReadXPM(&source, &destination, nullptr), B_OK);
	return DecodeBits(destination.Data());
}

std::string WriteWithUs(int width, int height, const std::vector<uint32>& argb)
{
	TestStream source(BitsStream(width, height, argb));
	TestStream destination;
	EXPECT_EQ(WriteXPM(&source, &destination, nullptr), B_OK);
	return destination.Text();
}

std::vector<uint32> Pattern(int width, int height, uint32 colors)
{
	std::vector<uint32> argb;
	uint32 seed = 12345;
	for (int i = 0; i < width * height; i++) {
		seed = seed * 1103515245u + 12345u;
		uint32 value = (seed >> 8) % colors;
		uint32 alpha = value % 7 == 0 ? 0x00 : value % 5 == 0 ? 0x80 : 0xFF;
		argb.push_back((alpha << 24) | (value * 2654435761u & 0xFFFFFF));
	}
	return argb;
}

}  // namespace

TEST(XpmPeer, LibXpmReadsWhatWeWrite)
{
	struct Case {
		int width, height;
		uint32 colors;
	};
	// Code widths 1, 2 and 3; black and transparent values among them.
	const Case cases[] = {{2, 2, 4}, {13, 7, 20}, {40, 30, 300}, {64, 64, 1500}};
	for (const Case& c : cases) {
		std::vector<uint32> argb = Pattern(c.width, c.height, c.colors);
		argb[0] = 0xFF000000;
		argb[1] = 0x40000000;
		Pixels theirs = ReadWithLibXpm(WriteWithUs(c.width, c.height, argb));
		ASSERT_EQ(theirs.width, c.width);
		ASSERT_EQ(theirs.height, c.height);
		for (size_t i = 0; i < argb.size(); i++) {
			uint32 expected = (argb[i] >> 24) < 1 ? 0x00FFFFFFu : argb[i] | 0xFF000000u;
			ASSERT_EQ(theirs.argb[i], expected) << c.colors << " colours, pixel " << i;
		}
	}
}

TEST(XpmPeer, WeReadWhatLibXpmReads)
{
	const std::string texts[] = {
		XpmText("3 2 3 1", {"r c red", "g c dark slate gray", "n c None"}, {"rgn", "ngr"}),
		XpmText("4 1 4 2",
			{"aa c #102030", "ab c #FFFF80800000", "  c LightGreen", "ba c navy blue"},
			{"aaab  ba"}),
	};
	for (const std::string& text : texts) {
		Pixels ours = ReadWithUs(text);
		Pixels theirs = ReadWithLibXpm(text);
		EXPECT_EQ(Describe(ours), Describe(theirs)) << text;
	}
}

TEST(XpmPeer, FilesFromDebianPackages)
{
	// Icons shipped by psmisc and ImageMagick (tab separators, 12-digit hex
	// colours, cpp 2, a values line with a trailing blank).
	uint32 probe;
	if (!LookUpX11Color("white", &probe))
		GTEST_SKIP() << "no X11 colour database on this system";
	for (const char* name : {"pstree16.xpm", "pstree32.xpm", "display-im6.xpm"}) {
		std::vector<uint8> bytes
			= ReadFileBytes(SourcePath(std::string("tests/xpm/fixtures/") + name));
		ASSERT_FALSE(bytes.empty()) << name;
		std::string text(bytes.begin(), bytes.end());
		Pixels ours = ReadWithUs(text);
		Pixels theirs = ReadWithLibXpm(text);
		EXPECT_GT(ours.width, 0) << name;
		EXPECT_EQ(Describe(ours), Describe(theirs)) << name;
	}
}
