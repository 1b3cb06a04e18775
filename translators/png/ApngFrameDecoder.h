// One frame of an animated PNG to pixels: the frame's zlib data put into a
// PNG of its own (the file's IHDR with the frame's size, its PLTE and tRNS,
// one IDAT) and decoded by libpng with the transformations of the still
// decoder (PngToBitmap.h): blue, green, red, alpha bytes, palettes and grey
// expanded, 16-bit samples scaled to 8, tRNS as alpha, no gamma.
#ifndef APNG_FRAME_DECODER_H
#define APNG_FRAME_DECODER_H

#include <cstdlib>

#include "ApngFile.h"

// A frame's pixels, 4 x width bytes a row, in memory of malloc (libpng may
// leave the decoding by longjmp, so the buffer is grown outside C++).
struct ApngFramePixels {
	ApngFramePixels() = default;
	ApngFramePixels(const ApngFramePixels&) = delete;
	ApngFramePixels& operator=(const ApngFramePixels&) = delete;
	~ApngFramePixels() { free(data); }

	uint8* data = nullptr;
	size_t size = 0;  // bytes decoded
	size_t capacity = 0;
};

// *pixels becomes the frame's 4 x width x height bytes. The buffer grows
// with the rows libpng delivers, so data that ends early fails before most
// of a large frame exists (an interlaced frame needs it whole from the
// start: every pass adds pixels to rows all over it). B_OK, B_ILLEGAL_DATA
// when libpng refuses the data (damaged, too short), B_NO_MEMORY.
status_t DecodeApngFrame(const ApngFile& file, const ApngFrame& frame, ApngFramePixels* pixels);

#endif
