// The colour census of the PNG writer and the rows it packs, unit by unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ColorCensus.h"
#include "PngRowPacker.h"

namespace {

std::vector<uint8> Bgra(const std::vector<uint32>& colors)
{
	std::vector<uint8> bytes(colors.size() * 4);
	memcpy(bytes.data(), colors.data(), bytes.size());
	return bytes;
}

}  // namespace

TEST(ColorCensus, PaletteUpTo256ColoursTransparentFirst)
{
	std::vector<uint32> colors;
	for (uint32 i = 0; i < 256; i++)
		colors.push_back(0xFF000000u | (i << 8) | 1);
	colors[200] = 0x00123456;  // transparent, seen late
	ColorCensus census(false);
	std::vector<uint8> bytes = Bgra(colors);
	census.Add(bytes.data(), colors.size());
	PngLayout layout = census.Choose();
	EXPECT_EQ(layout.colorType, kPngPalette);
	EXPECT_EQ(layout.bitDepth, 8);
	ASSERT_EQ(layout.palette.size(), 256u);
	EXPECT_EQ(layout.transparentCount, 1u);
	EXPECT_EQ(layout.palette[0], 0x00123456u);
	EXPECT_EQ(census.Table().IndexOf(0x00123456u), 0);
	EXPECT_EQ(census.Table().IndexOf(colors[0]), 1);

	// One colour more and the census settles on RGBA, ignoring what follows.
	ColorCensus more(false);
	colors.push_back(0xFF0000FFu);
	bytes = Bgra(colors);
	more.Add(bytes.data(), colors.size());
	EXPECT_TRUE(more.Settled());
	EXPECT_EQ(more.Choose().colorType, kPngRgba);
}

TEST(ColorCensus, OpaqueColourSpaceIgnoresAlpha)
{
	std::vector<uint8> bytes = Bgra({0x00808080u, 0x12FFFFFFu});
	ColorCensus census(true);
	census.Add(bytes.data(), 2);
	PngLayout layout = census.Choose();
	EXPECT_EQ(layout.colorType, kPngGrey);
	EXPECT_EQ(layout.bitDepth, 8);  // 128 is no level of 1, 2 or 4 bits
	uint8 row[2];
	PackPngRow(layout, census.Table(), true, bytes.data(), 2, row);
	EXPECT_EQ(row[0], 0x80);
	EXPECT_EQ(row[1], 0xFF);
}

TEST(PngRowPacker, SubBytePalettesFillFromTheHighBits)
{
	std::vector<uint32> colors = {0xFF000001u, 0xFF000002u, 0xFF000003u};
	ColorCensus census(false);
	std::vector<uint8> bytes = Bgra({colors[0], colors[1], colors[2], colors[1], colors[0]});
	census.Add(bytes.data(), 5);
	PngLayout layout = census.Choose();
	ASSERT_EQ(layout.bitDepth, 2);
	EXPECT_EQ(PngRowBytes(layout, 5), 2u);
	uint8 row[2];
	PackPngRow(layout, census.Table(), false, bytes.data(), 5, row);
	EXPECT_EQ(row[0], 0b00011001);
	EXPECT_EQ(row[1], 0b00000000);
}

// An 8-bit palette row packs each pixel as its colour's place in the
// palette, whether the image is small (the census's table is looked up) or
// large enough for the direct table.
TEST(PngRowPacker, PaletteIndicesAreThePlacesInThePalette)
{
	std::vector<uint32> colors;
	for (uint32 i = 0; i < 256; i++)
		colors.push_back((i % 5 == 0 ? 0x40000000u : 0xFF000000u) | (i * 0x010307u & 0xFFFFFF));
	for (size_t pixels : {size_t(300), size_t(70000)}) {
		std::vector<uint32> image(pixels);
		for (size_t i = 0; i < pixels; i++)
			image[i] = colors[(i * 7) % colors.size()];
		std::vector<uint8> bytes = Bgra(image);
		ColorCensus census(false);
		census.Add(bytes.data(), pixels);
		PngLayout layout = census.Choose();
		ASSERT_EQ(layout.colorType, kPngPalette);
		ASSERT_EQ(layout.bitDepth, 8);
		EXPECT_EQ(census.Table().HasDirect(), pixels >= 65536) << pixels;
		std::vector<uint8> row(pixels);
		PackPngRow(layout, census.Table(), false, bytes.data(), uint32(pixels), row.data());
		for (size_t i = 0; i < pixels; i++) {
			auto place = std::find(layout.palette.begin(), layout.palette.end(), image[i]);
			ASSERT_NE(place, layout.palette.end());
			ASSERT_EQ(row[i], uint8(place - layout.palette.begin()))
				<< "pixel " << i << " of " << pixels;
		}
	}
}
