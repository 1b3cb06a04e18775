// The bitmap stream ('bits', B_TRANSLATOR_BITMAP): a 32-byte header, then the
// pixel rows. Every field is 32 bits wide and stored big-endian; the bounds
// are float32 bit patterns stored the same way.
//
//   offset  size  field       meaning
//   0       4     magic       'bits' (62 69 74 73)
//   4       4     left        float32 bounds, inclusive edges
//   8       4     top
//   12      4     right       the column of the last pixel
//   16      4     bottom      the row of the last pixel
//   20      4     rowBytes    bytes from one row to the next
//   24      4     colorSpace  B_RGB32 (0x0008) or B_RGBA32 (0x2008)
//   28      4     dataSize    pixel bytes that follow
//
// Width is ceil(right - left) + 1, height ceil(bottom - top) + 1. Pixels are
// 4 bytes each, in the order blue, green, red, alpha; alpha 255 is opaque.
// A bitmap made here has rowBytes = 4 * width and B_RGBA32.
//
// Example, a 3 x 2 image: 62 69 74 73, 00 00 00 00, 00 00 00 00,
// 40 00 00 00 (2.0), 3F 80 00 00 (1.0), 00 00 00 0C, 00 00 20 08, 00 00 00 18.
#ifndef _BITMAP_STREAM_FORMAT_H
#define _BITMAP_STREAM_FORMAT_H

#include "SupportDefs.h"
#include "TranslatorFormats.h"

struct BitmapHeader {
	uint32 magic = 0;
	float left = 0;
	float top = 0;
	float right = 0;
	float bottom = 0;
	uint32 rowBytes = 0;
	uint32 colorSpace = 0;
	uint32 dataSize = 0;
};

constexpr size_t kBitmapHeaderSize = 32;

// The header of a width x height B_RGBA32 image at (left, top). The caller
// has checked that 4 * width * height fits in 32 bits.
BitmapHeader MakeBitmapHeader(uint32 width, uint32 height, int32 left = 0, int32 top = 0);

// Converts to and from the 32 stored bytes. Decoding takes every field as it
// stands: whether the header makes sense is the reader's question.
void EncodeBitmapHeader(const BitmapHeader& header, uint8 bytes[kBitmapHeaderSize]);
BitmapHeader DecodeBitmapHeader(const uint8 bytes[kBitmapHeaderSize]);

#endif
