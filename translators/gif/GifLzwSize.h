// The size of a GIF image's LZW data without writing it: the encoder's
// choice between two ways of coding a frame takes the smaller.
#ifndef GIF_LZW_SIZE_H
#define GIF_LZW_SIZE_H

#include <cstddef>

#include "SupportDefs.h"

// Counts as GIF coders code: codes grow from minCodeSize + 1 bits to 12, and
// a full table (4096 codes) starts again with a clear code. One sizer is
// reused for many images: its dictionary is large (56 KiB) and cleared by a
// generation count rather than by wiping it.
class LzwSizer {
public:
	LzwSizer();

	// Bits of the codes for count indices of minCodeSize-bit colours (2 ... 8).
	size_t CodeBits(const uint8* indices, size_t count, int minCodeSize);

private:
	static constexpr uint32 kSlots = 8192;  // a power of two, twice the codes

	void _Clear();

	uint32 fKeys[kSlots];
	uint16 fCodes[kSlots];
	uint16 fStamps[kSlots];
	uint16 fGeneration = 0;
};

// The code size a table of colorCount entries is written with (at least 2).
int LzwMinCodeSize(int colorCount);

#endif
