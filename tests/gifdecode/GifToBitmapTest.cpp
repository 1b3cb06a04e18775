// The GIF to bitmap decoder: worked examples, the painting rules, and the
// statuses.
#include <gtest/gtest.h>

#include "GifBytes.h"
#include "GifTestSupport.h"
#include "GifToBitmap.h"
#include "TestStream.h"

namespace {

// Index 0 red, 1 blue, 2 green, 3 the colour (10, 20, 30).
const std::vector<Rgb> kMap = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {10, 20, 30}};
// Four greys that do not occur in kMap, so a pixel looked up in the wrong map cannot pass
// unnoticed.
const std::vector<Rgb> kOther = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};

// Bounds 0, 0, 1.0, 0 as big-endian floats, then rowBytes 8, the colour space and dataSize 8. Both
// the worked example and the write failure test compare against it.
const std::string kHeader2x1 = "62 69 74 73 00 00 00 00 00 00 00 00 3F 80 00 00 00 00 00 00 "
							   "00 00 00 08 00 00 20 08 00 00 00 08";

TEST(GifToBitmap, WorkedExampleByteForByte)
{
	GifBytes gif;
	gif.Screen(2, 1, {{255, 0, 0}, {0, 0, 255}}).Image(0, 0, 2, 1, {0, 1}).Trailer();
	Decoded result = DecodeBits(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	// Red comes out as 00 00 FF FF and blue as FF 00 00 FF: blue, green, red, alpha.
	EXPECT_EQ(Hex(result.out, 0, 64), kHeader2x1 + " 00 00 FF FF FF 00 00 FF");
}

TEST(GifToBitmap, OneWriteForTheHeaderAndOneForTheCanvas)
{
	GifBytes gif;
	gif.Screen(3, 2, kMap).Image(0, 0, 3, 2, {0, 1, 2, 3, 2, 1}).Trailer();
	TestStream source(gif.Bytes());
	TestStream destination;
	ASSERT_EQ(GifToBitmap(&source, &destination), B_OK);
	auto writes = destination.CallsOf(TestStream::kWrite);
	ASSERT_EQ(writes.size(), 2u);
	// The header is 32 bytes and the canvas 3 * 2 * 4 = 24, written whole rather than row by row.
	EXPECT_EQ(writes[0].size, 32u);
	EXPECT_EQ(writes[1].size, 24u);
}

// One file and the canvas it must give. The grid also states the expected screen size, since
// PaintingRules derives width and height from its text.
struct PaintCase {
	const char* name;
	std::vector<uint8> gif;
	std::string grid;  // of the whole screen, palette kMap
};

std::vector<PaintCase> PaintCases()
{
	std::vector<PaintCase> cases;
	// Appends the trailer itself, so a case must not end its GIF with one. It takes the builder by
	// non-const reference because Trailer changes it.
	auto add = [&](const char* name, GifBytes& gif, const std::string& grid) {
		cases.push_back({name, gif.Trailer().Bytes(), grid});
	};
	{
		GifBytes gif;
		gif.Screen(3, 2, kMap).Image(0, 0, 3, 2, {0, 1, 2, 3, 2, 1});
		add("covering image, no control block", gif, "012|321");
	}
	{
		GifBytes gif;
		gif.Screen(3, 1, kMap).Control(0x01, 0, 3).Image(0, 0, 3, 1, {3, 1, 3});
		add("first image: transparent pixels keep their colour", gif, "T1T");
	}
	{
		GifBytes gif;
		// The control block names index 1 as transparent but leaves the flag bit clear, so both
		// pixels of index 1 stay opaque.
		gif.Screen(3, 1, kMap).Control(0x00, 0, 1).Image(0, 0, 3, 1, {1, 1, 2});
		add("flag clear: no transparency", gif, "112");
	}
	{
		GifBytes gif;
		gif.Screen(3, 1, kMap)
			.Image(0, 0, 3, 1, {0, 0, 0})
			.Control(0x01, 0, 2)
			.Image(0, 0, 3, 1, {2, 1, 2});
		add("later transparent pixels leave the canvas", gif, "010");
	}
	{
		GifBytes gif;
		// Index 2 replaces index 1 as the transparent one; the two do not add up. Pixel 1 is
		// therefore opaque and pixel 2 shows as 'T'.
		gif.Screen(3, 1, kMap).Control(0x01, 0, 1).Control(0x01, 0, 2).Image(0, 0, 3, 1, {1, 2, 0});
		add("the last control block with the flag counts", gif, "1T0");
	}
	{
		GifBytes gif;
		// The canvas goes from 0000 to 0110 and then to 0123, as each image overwrites only its
		// own rectangle.
		gif.Screen(4, 1, kMap)
			.Image(0, 0, 4, 1, {0, 0, 0, 0})
			.Image(1, 0, 2, 1, {1, 1})
			.Image(2, 0, 2, 1, {2, 3});
		add("frames painted over each other in file order", gif, "0123");
	}
	{
		GifBytes gif;
		gif.Screen(4, 3, kMap).Image(1, 1, 2, 1, {1, 2});
		add("a smaller image leaves the rest at zero", gif, "....|.12.|....");
	}
	{
		GifBytes gif;
		gif.Screen(3, 1, kMap).Image(0, 0, 3, 1, {0, 1, 2}, {kOther, false});
		// kOther's colours are not in kMap: each shows as '?'; the row
		// below checks them in detail.
		add("an image's own map wins", gif, "???");
	}
	{
		GifBytes gif;
		// With no global map the first image paints nothing. The second brings its own map and
		// paints just its one pixel at x = 1.
		gif.Screen(3, 1).Image(0, 0, 3, 1, {0, 1, 2}).Image(1, 0, 1, 1, {1}, {kMap, false});
		add("an image without any map is skipped", gif, ".1.");
	}
	{
		GifBytes gif;
		// The skipped image still uses up the place of the first one. The second image thus
		// follows the rule for later frames: its transparent pixel leaves the canvas at zero,
		// giving '.', where a first image would give 'T'.
		gif.Screen(2, 1)
			.Image(0, 0, 2, 1, {1, 1})
			.Control(0x01, 0, 1)
			.Image(0, 0, 2, 1, {1, 2}, {kMap, false});
		add("the first image is the first in the file, also when skipped", gif, ".2");
	}
	{
		GifBytes gif;
		// The 4 x 3 image starts at (1, 1) on a 3 x 2 screen. Of its first row 1, 2, 3, 0 only 1
		// and 2 fall on the screen, and its other two rows lie below it.
		gif.Screen(3, 2, kMap).Image(1, 1, 4, 3, {1, 2, 3, 0, 3, 3, 3, 3, 3, 3, 3, 3});
		add("pixels beyond the screen are used up, not painted", gif, "...|.12");
	}
	{
		GifBytes gif;
		// One image lies to the right of the screen and one below it. The third proves that
		// decoding goes on normally after them.
		gif.Screen(3, 1, kMap)
			.Image(5, 0, 2, 1, {1, 1})
			.Image(0, 7, 1, 1, {1})
			.Image(2, 0, 1, 1, {2});
		add("images entirely off the screen paint nothing", gif, "..2");
	}
	return cases;
}

TEST(GifToBitmap, PaintingRules)
{
	for (const PaintCase& paintCase : PaintCases()) {
		SCOPED_TRACE(paintCase.name);
		Decoded result = DecodeBits(paintCase.gif);
		ASSERT_EQ(result.status, B_OK);
		uint32 width
			= uint32(paintCase.grid.find('|') == std::string::npos ? paintCase.grid.size()
																   : paintCase.grid.find('|'));
		// Each row but the last is followed by '|', so adding 1 makes the length a multiple of
		// width + 1. For "012|321" that is (7 + 1) / (3 + 1) = 2 rows.
		uint32 height = uint32((paintCase.grid.size() + 1) / (width + 1));
		EXPECT_EQ(result.out.size(), 32 + 4 * size_t(width) * height);
		EXPECT_EQ(Grid(result.out, 32, width, height, kMap), paintCase.grid);
	}
}

TEST(GifToBitmap, TransparentEntryColourInBlueGreenRedOrder)
{
	GifBytes gif;
	gif.Screen(2, 1, kMap).Control(0x01, 0, 3).Image(0, 0, 2, 1, {3, 2}).Trailer();
	Decoded result = DecodeBits(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	// Grid shows such a pixel only as 'T', so the bytes are compared here: (10, 20, 30) becomes 1E
	// 14 0A with alpha 0.
	EXPECT_EQ(Hex(result.out, 32, 8), "1E 14 0A 00 00 FF 00 FF");
}

TEST(GifToBitmap, OwnMapColours)
{
	GifBytes gif;
	gif.Screen(2, 1, kMap).Image(0, 0, 2, 1, {1, 3}, {kOther, false}).Trailer();
	Decoded result = DecodeBits(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(Hex(result.out, 32, 8), "02 02 02 FF 04 04 04 FF");
}

TEST(GifToBitmap, InterlacedRowsLandOnTheirScreenRows)
{
	std::vector<Rgb> map(16, Rgb{0, 0, 0});
	// Row r uses index 10 + r, whose red value is the index itself. The third byte of the output
	// pixels must then rise from 0A to 0E down the screen.
	for (uint8 i = 10; i <= 14; i++)
		map[i] = Rgb{i, 0, 0};
	GifBytes gif;
	// Stored order of a 5-row interlaced image: rows 0, 4, 2, 1, 3.
	gif.Screen(1, 5, map).Image(0, 0, 1, 5, {10, 14, 12, 11, 13}, {{}, true}).Trailer();
	Decoded result = DecodeBits(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(Hex(result.out, 32, 20),
		"00 00 0A FF 00 00 0B FF 00 00 0C FF 00 00 0D FF 00 00 0E FF");
}

// A raster may name entries a short map lacks: they paint opaque black, and
// the map is never read past its end.
TEST(GifToBitmap, IndexBeyondTheMapIsOpaqueBlack)
{
	GifBytes gif;
	gif.Screen(3, 1, {{255, 255, 255}, {9, 9, 9}}).Image(0, 0, 3, 1, {1, 2, 255}).Trailer();
	Decoded result = DecodeBits(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(Hex(result.out, 32, 12), "09 09 09 FF 00 00 00 FF 00 00 00 FF");

	// A transparent index may also lie past the map. It gives black with alpha 0, the same bytes
	// as an unpainted pixel, so the white neighbour shows that the image was painted at all.
	GifBytes transparent;
	transparent.Screen(2, 1, {{255, 255, 255}, {9, 9, 9}})
		.Control(0x01, 0, 200)
		.Image(0, 0, 2, 1, {200, 0})
		.Trailer();
	result = DecodeBits(transparent.Bytes());
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(Hex(result.out, 32, 8), "00 00 00 00 FF FF FF FF");
}

TEST(GifToBitmap, NoImageGivesAZeroCanvas)
{
	GifBytes gif;
	gif.Screen(2, 2, kMap).Comment("nothing here").Trailer();
	Decoded result = DecodeBits(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	ASSERT_EQ(result.out.size(), 32u + 16u);
	EXPECT_EQ(std::vector<uint8>(result.out.begin() + 32, result.out.end()),
		std::vector<uint8>(16, 0));
}

TEST(GifToBitmap, EmptyScreen)
{
	GifBytes gif;
	gif.Screen(0, 0, kMap).Trailer();
	TestStream source(gif.Bytes());
	TestStream destination;
	ASSERT_EQ(GifToBitmap(&source, &destination), B_OK);
	// right and bottom -1.0, rowBytes and dataSize 0, no pixels.
	EXPECT_EQ(Hex(destination.Data(), 0, 64),
		"62 69 74 73 00 00 00 00 00 00 00 00 BF 80 00 00 "
		"BF 80 00 00 00 00 00 00 00 00 20 08 00 00 00 00");
}

TEST(GifToBitmap, ScreenTooLargeFor32BitsWritesNothing)
{
	// Four bytes per pixel make 32768 * 32768 * 4 exactly 2^32, which a 32-bit product would wrap
	// to 0 and so pass off as an empty canvas. 65535 squared times 4 is about 17 * 10^9 and wraps
	// to a non-zero value.
	for (uint16 side : {uint16(65535), uint16(32768)}) {
		GifBytes gif;
		gif.Screen(side, side, kMap).Image(0, 0, 1, 1, {1}).Trailer();
		Decoded result = DecodeBits(gif.Bytes());
		EXPECT_EQ(result.status, B_NO_MEMORY) << side;
		EXPECT_TRUE(result.out.empty());
	}
}

TEST(GifToBitmap, WriteFailures)
{
	GifBytes gif;
	gif.Screen(2, 1, kMap).Image(0, 0, 2, 1, {0, 1}).Trailer();
	{
		TestStream source(gif.Bytes());
		TestStream destination;
		destination.FailWrite(1, B_DEVICE_FULL);
		EXPECT_EQ(GifToBitmap(&source, &destination), B_DEVICE_FULL);
		EXPECT_EQ(destination.WriteCount(), 1);
	}
	{
		TestStream source(gif.Bytes());
		TestStream destination;
		destination.FailWrite(2, B_IO_ERROR);
		EXPECT_EQ(GifToBitmap(&source, &destination), B_IO_ERROR);
		// The header went out with the first write and is not taken back when the canvas fails.
		EXPECT_EQ(Hex(destination.Data(), 0, 32), kHeader2x1);
		EXPECT_EQ(destination.Data().size(), 32u);
	}
}

// A damaged file and the exact status it must give; the loop below also demands empty output for
// each.
struct StatusCase {
	const char* name;
	std::vector<uint8> gif;
	status_t status;
};

TEST(GifToBitmap, BadFilesWriteNothing)
{
	GifBytes good;
	good.Screen(2, 2, kMap).Image(0, 0, 2, 2, {0, 1, 2, 3}).Trailer();
	// Two calls of Bytes() supply the two iterators, so they must refer to one and the same
	// vector.
	std::vector<uint8> cutInData(good.Bytes().begin(), good.Bytes().end() - 4);
	std::vector<uint8> notGif = good.Bytes();
	notGif[0] = 'X';
	GifBytes wrongRecord;
	// 0x99 is neither an image (0x2C), an extension (0x21) nor the trailer (0x3B). It gives
	// B_NO_TRANSLATOR, whereas truncated input gives B_ILLEGAL_DATA.
	wrongRecord.Screen(2, 2, kMap).Raw({0x99});
	GifBytes badCodeSize;  // LZW minimum code size 13
	// Written by hand as an image descriptor for 1 x 1 at (0, 0) without a map, code size 13, one
	// data byte, the block terminator and the trailer. Only the code size is out of range.
	badCodeSize.Screen(1, 1, kMap).Raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 13, 1, 0xFF, 0, 0x3B});

	const StatusCase cases[] = {
		{"empty", {}, B_ILLEGAL_DATA},
		{"not a GIF", notGif, B_ILLEGAL_DATA},
		{"cut inside the screen descriptor",
			std::vector<uint8>(good.Bytes().begin(), good.Bytes().begin() + 9), B_ILLEGAL_DATA},
		{"cut inside the image data", cutInData, B_ILLEGAL_DATA},
		{"no trailer", std::vector<uint8>(good.Bytes().begin(), good.Bytes().end() - 1),
			B_ILLEGAL_DATA},
		{"wrong record type", wrongRecord.Bytes(), B_NO_TRANSLATOR},
		{"LZW code size beyond 12", badCodeSize.Bytes(), B_ILLEGAL_DATA},
	};
	// Several of these files fail only after pixels have been decoded, so empty output means that
	// writing waits until the trailer has been seen.
	for (const StatusCase& statusCase : cases) {
		SCOPED_TRACE(statusCase.name);
		Decoded result = DecodeBits(statusCase.gif);
		EXPECT_EQ(result.status, statusCase.status);
		EXPECT_TRUE(result.out.empty());
	}
}

}  // namespace
