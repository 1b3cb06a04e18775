// Builds the 32 stored bytes of a bitmap header, big-endian.
#ifndef BITMAP_HEADER_BYTES_H
#define BITMAP_HEADER_BYTES_H

#include <bit>
#include <string>

#include "SupportDefs.h"

// Magic, four frame edges, row bytes, colour space and data size make eight 4-byte fields.
inline std::string BitmapHeaderBytes(float left, float top, float right, float bottom,
	uint32 rowBytes, uint32 colorSpace, uint32 dataSize)
{
	std::string bytes;
	auto put = [&](uint32 value) {
		// Shifting gives the same order on any host: 0x2008 becomes 00 00 20 08.
		for (int shift = 24; shift >= 0; shift -= 8)
			bytes += char(value >> shift);
	};
	put(FourCC("bits"));
	// Keeps the float's bits: 1.0f is stored as 3F 80 00 00.
	put(std::bit_cast<uint32>(left));
	put(std::bit_cast<uint32>(top));
	put(std::bit_cast<uint32>(right));
	put(std::bit_cast<uint32>(bottom));
	put(rowBytes);
	put(colorSpace);
	put(dataSize);
	return bytes;
}

#endif
