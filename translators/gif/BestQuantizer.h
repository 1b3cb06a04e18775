// The "Best" palette: a colour table fitted to the image by libimagequant,
// and the image's pixels remapped to it, with libimagequant's own dithering
// when asked for.
//
// The input is whole: rows of blue, green, red, alpha pixels, of which the
// transparency setting has already picked the transparent ones (the caller
// passes a mask). Transparent pixels take the transparent entry and play no
// part in choosing the colours. An image whose opaque pixels have no more
// distinct colours than the table can hold keeps exactly those colours, in
// the order they first appear; libimagequant is then not asked at all.
//
// The table is written at the smallest power-of-two size that holds its
// entries (2 ... 256): up to 256 colours without transparency, 255 colours
// and the transparent entry (the last one used) with it.
#ifndef BEST_QUANTIZER_H
#define BEST_QUANTIZER_H

#include <vector>

#include <gif_lib.h>

#include "SupportDefs.h"

// libimagequant's speed, 1 (slowest, best) ... 10 (fastest); its own default,
// which is also pngquant's.
constexpr int32 kDefaultBestSpeed = 4;
constexpr int32 kMinBestSpeed = 1;
constexpr int32 kMaxBestSpeed = 10;

struct QuantizedImage {
	std::vector<GifColorType> colors;  // the table, a power of two in size
	int32 usedColors = 0;  // entries in use, the transparent one included
	int transparentIndex = -1;  // -1 when the image has none
	std::vector<uint8> indices;  // width x height, rows top to bottom
	bool exact = false;  // every colour kept as it was
};

struct BestOptions {
	bool dither = false;
	int32 speed = kDefaultBestSpeed;
	// A transparent entry is made even when no pixel is transparent (the
	// encoder names one whenever transparency is on).
	bool transparentEntry = false;
	// Without the library: an image with more colours than the table holds
	// is left to the caller (result->exact false, B_OK).
	bool exactOnly = false;
	// The host's thread budget for libimagequant (ImageQuantThreads.h), 0
	// when it gave none.
	int32 threads = 0;
	// The most entries of the table, 2 ... 256 (the transparent one
	// included).
	int32 maxColors = 256;
};

// pixels: width x height pixels, 4 bytes each, rows stride bytes apart.
// transparent: width x height flags (null: none). Returns B_OK, B_NO_MEMORY,
// or B_ERROR when libimagequant refuses the image or cannot be opened.
status_t QuantizeBest(const uint8* pixels, size_t stride, uint32 width, uint32 height,
	const uint8* transparent, const BestOptions& options, QuantizedImage* result);

// Smallest power of two, at least 2, that is not below count (count <= 256).
int32 ColorTableSize(int32 count);

#endif
