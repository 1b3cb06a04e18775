#include "GifPalette.h"

#include <cstring>

namespace {

constexpr uint32 kOpaque = 0xFF000000;

// A raster may hold any index up to 255 while its map is shorter (a 2-entry
// map is legal). Such an index paints opaque black: the map is never read
// past its entries, and black is what most decoders show for it. As the
// transparent index it gives black with alpha 0 on the first image.
constexpr uint32 kBeyondMapPixel = kOpaque;

}  // namespace

GifPalette::GifPalette(const GifColorType* colors, int count, int transparentIndex, bool firstImage)
{
	if (colors == nullptr || count < 0)
		count = 0;
	if (count > 256)
		count = 256;
	for (int i = 0; i < count; i++) {
		fPixels[i] = kOpaque | (uint32(colors[i].Red) << 16) | (uint32(colors[i].Green) << 8)
			| uint32(colors[i].Blue);
	}
	for (int i = count; i < 256; i++)
		fPixels[i] = kBeyondMapPixel;

	if (transparentIndex >= 0 && transparentIndex < 256) {
		if (firstImage)
			fPixels[transparentIndex] &= ~kOpaque;
		else
			fSkipIndex = transparentIndex;
	}
}

void GifPalette::PaintRow(const uint8* indices, uint32 count, uint8* destination) const
{
	// The pixel value is stored least significant byte first: blue, green,
	// red, alpha.
	if (fSkipIndex == kNoTransparentIndex) {
		for (uint32 i = 0; i < count; i++)
			memcpy(destination + 4 * size_t(i), &fPixels[indices[i]], 4);
		return;
	}
	for (uint32 i = 0; i < count; i++) {
		if (indices[i] != fSkipIndex)
			memcpy(destination + 4 * size_t(i), &fPixels[indices[i]], 4);
	}
}
