// PNG input for transkit: the add-ons take bitmap streams, so a PNG file is
// decoded with libpng into an in-memory bitmap stream first.
#ifndef PNG_READER_H
#define PNG_READER_H

#include <memory>
#include <string>

#include "DataIO.h"

// True when the stream starts with the 8-byte PNG signature. Reads from
// position 0 and leaves the stream at 0.
bool IsPngStream(BPositionIO* stream);

// Decodes the whole PNG on stream (from position 0) into a bitmap stream held
// in memory: the 32-byte header for width x height, B_RGBA32, rowBytes
// 4 x width, then the pixels as blue, green, red, alpha. Every PNG colour type
// is taken: palettes and grey are expanded, 16-bit samples scaled to 8 bits,
// an image without alpha made opaque, tRNS turned into alpha, interlacing
// undone. Null with a message on failure.
std::unique_ptr<BPositionIO> ReadPngAsBitmap(BPositionIO* stream, std::string* error);

#endif
