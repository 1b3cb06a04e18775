/*
 * Turns blue-green-red-alpha rows into PNG rows, with one branch per colour type. PngRowBytes
 * gives the length PackPngRow fills, so both need the same layout and width. Depths below 8 go
 * through PackBits, which asks a callback for each pixel's value. Palette indices come from the
 * census table, which must already hold every colour of the row.
 */
#include "PngRowPacker.h"

#include <cstring>

namespace {

// Packs width values of depth bits (below 8), the first in the highest
// bits of the first byte; the last byte's unused bits are zero.
template<typename ValueOf>
void PackBits(uint32 width, uint8 depth, uint8* out, ValueOf valueOf)
{
	uint32 perByte = 8 / depth;
	uint32 x = 0;
	for (; x + perByte <= width; x += perByte) {
		uint32 byte = 0;
		for (uint32 i = 0; i < perByte; i++)
			byte = (byte << depth) | valueOf(x + i);
		*out++ = uint8(byte);
	}
	// Left-aligns the rest: values 1, 2, 3 at depth 2 get shifts 6, 4 and 2, giving 0x6C.
	if (x < width) {
		uint32 byte = 0;
		uint32 shift = 8;
		for (; x < width; x++) {
			shift -= depth;
			byte |= valueOf(x) << shift;
		}
		*out = uint8(byte);
	}
}

}  // namespace

size_t PngRowBytes(const PngLayout& layout, uint32 width)
{
	switch (layout.colorType) {
		case kPngGrey:
		// Rounds up to whole bytes: 10 pixels at depth 1 take 2.
		case kPngPalette: return (size_t(width) * layout.bitDepth + 7) / 8;
		case kPngGreyAlpha: return size_t(width) * 2;
		case kPngRgb: return size_t(width) * 3;
		default: return size_t(width) * 4;
	}
}

void PackPngRow(const PngLayout& layout, const ColorTable& table, bool opaque, const uint8* pixels,
	uint32 width, uint8* out)
{
	switch (layout.colorType) {
		case kPngGrey: {
			if (layout.bitDepth == 8) {
				for (uint32 x = 0; x < width; x++)
					out[x] = pixels[4 * size_t(x)];
				return;
			}
			// At depth 2 the step is 85, so greys 0, 85, 170, 255 become 0 to 3. The division is
			// exact because the census chose a depth that fits every level.
			uint32 step = 255 / ((1u << layout.bitDepth) - 1);
			PackBits(width, layout.bitDepth, out,
				[&](uint32 x) { return uint32(pixels[4 * size_t(x)]) / step; });
			return;
		}
		case kPngPalette: {
			// The census entered B_RGB32 colours with alpha 255; without the same mask here the
			// lookup would miss them.
			uint32 mask = opaque ? 0xFF000000u : 0;
			// Tested once per row, which keeps the pixel loop free of the choice between tables.
			if (layout.bitDepth == 8 && table.HasDirect()) {
				for (uint32 x = 0; x < width; x++) {
					uint32 color;
					memcpy(&color, pixels + 4 * size_t(x), 4);
					out[x] = table.DirectIndexOf(color | mask);
				}
				return;
			}
			auto indexOf = [&](uint32 x) -> uint32 {
				uint32 color;
				memcpy(&color, pixels + 4 * size_t(x), 4);
				color |= mask;
				return table.HasDirect() ? table.DirectIndexOf(color) : table.IndexOf(color);
			};
			if (layout.bitDepth == 8) {
				for (uint32 x = 0; x < width; x++)
					out[x] = uint8(indexOf(x));
			} else {
				PackBits(width, layout.bitDepth, out, indexOf);
			}
			return;
		}
		case kPngGreyAlpha:
			for (uint32 x = 0; x < width; x++) {
				out[2 * size_t(x)] = pixels[4 * size_t(x)];
				out[2 * size_t(x) + 1] = pixels[4 * size_t(x) + 3];
			}
			return;
		case kPngRgb:
			for (uint32 x = 0; x < width; x++) {
				out[3 * size_t(x)] = pixels[4 * size_t(x) + 2];
				out[3 * size_t(x) + 1] = pixels[4 * size_t(x) + 1];
				out[3 * size_t(x) + 2] = pixels[4 * size_t(x)];
			}
			return;
		default:
			for (uint32 x = 0; x < width; x++) {
				out[4 * size_t(x)] = pixels[4 * size_t(x) + 2];
				out[4 * size_t(x) + 1] = pixels[4 * size_t(x) + 1];
				out[4 * size_t(x) + 2] = pixels[4 * size_t(x)];
				out[4 * size_t(x) + 3] = opaque ? 255 : pixels[4 * size_t(x) + 3];
			}
			return;
	}
}
