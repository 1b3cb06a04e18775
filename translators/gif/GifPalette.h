// The pixels one GIF image paints: its colour map as 256 ready-made bitmap
// pixels, and the rule for its transparent index.
#ifndef GIF_PALETTE_H
#define GIF_PALETTE_H

#include <gif_lib.h>

#include "SupportDefs.h"

// No transparent index: a value no colour index can take.
constexpr int kNoTransparentIndex = 256;

class GifPalette {
public:
	// colors/count: the image's colour map (its own, else the global one).
	// transparentIndex: 0 to 255, or kNoTransparentIndex. On the first image
	// of a file the transparent index paints its entry's colour with alpha 0;
	// on every later image it leaves the pixel below unchanged.
	GifPalette(const GifColorType* colors, int count, int transparentIndex, bool firstImage);

	// Paints count colour indices as pixels (blue, green, red, alpha) from
	// destination on.
	void PaintRow(const uint8* indices, uint32 count, uint8* destination) const;

	// The pixel of one index, as the 32-bit value 0xAARRGGBB.
	uint32 Pixel(uint8 index) const { return fPixels[index]; }

private:
	uint32 fPixels[256];
	int fSkipIndex = kNoTransparentIndex;
};

#endif
