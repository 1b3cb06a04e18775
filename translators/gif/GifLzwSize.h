// The size of a GIF image's LZW data without writing it: the encoder's
// choice between two ways of coding a frame takes the smaller.
#ifndef GIF_LZW_SIZE_H
#define GIF_LZW_SIZE_H

#include <cstddef>

#include "SupportDefs.h"

// Bits of the LZW codes for count indices of minCodeSize-bit colours (2 ...
// 8), coded as GIF coders do: codes grow from minCodeSize + 1 bits to 12, and
// a full table (4096 codes) starts again with a clear code.
size_t LzwCodeBits(const uint8* indices, size_t count, int minCodeSize);

// The code size a table of colorCount entries is written with (at least 2).
int LzwMinCodeSize(int colorCount);

#endif
