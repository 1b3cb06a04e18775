// PNG files made and read with libpng itself, and bitmap streams, for the
// PNG add-on's tests.
#ifndef PNG_TEST_SUPPORT_H
#define PNG_TEST_SUPPORT_H

#include <png.h>
#include <string>
#include <vector>

#include "SupportDefs.h"

// A PNG written by libpng from packed rows of 8-bit or 16-bit samples, with
// an optional palette and tRNS chunk.
struct PngPicture {
	uint32 width;
	uint32 height;
	int colorType;
	int depth;
	bool interlaced;
	std::vector<uint8> samples;  // packed rows as libpng takes them
	std::vector<png_color> palette;
	std::vector<uint8> transparency;
};
std::vector<uint8> WritePngWithLibpng(const PngPicture& picture);

// A pixel as red, green, blue, alpha.
struct Rgba {
	uint8 red, green, blue, alpha = 255;
	bool operator==(const Rgba&) const = default;
};

// The bitmap stream the add-ons write for width x height pixels (B_RGBA32).
std::vector<uint8> MakeBitmap(uint32 width, uint32 height, const std::vector<Rgba>& pixels,
	uint32 colorSpace = 0x2008);

// What libpng reads from a PNG: IHDR values and the pixels as BGRA (the
// bitmap stream's order), through its simplified interface, which applies
// no transformation to 8-bit files without gamma chunks.
struct PngRead {
	bool ok = false;
	uint32 width = 0;
	uint32 height = 0;
	int colorType = -1;
	int depth = 0;
	bool hasTrns = false;
	std::vector<uint8> bgra;
};
PngRead ReadPngWithLibpng(const std::vector<uint8>& png);

// The bitmap stream's pixels for a BGRA buffer of width x height.
std::vector<uint8> BitmapOfBgra(uint32 width, uint32 height, const std::vector<uint8>& bgra);

#endif
