// Helpers of the GIF decoding tests: running the decoders on bytes, files
// written by giflib itself, and readable views of the output.
#ifndef GIF_TEST_SUPPORT_H
#define GIF_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "GifBytes.h"
#include "SupportDefs.h"

struct Decoded {
	status_t status = B_ERROR;
	std::vector<uint8> out;
};

Decoded DecodeBits(const std::vector<uint8>& gif);
Decoded DecodeKmed(const std::vector<uint8>& gif);

// "00 00 FF FF" for the bytes [offset, offset + count) of data.
std::string Hex(const std::vector<uint8>& data, size_t offset, size_t count);

// One character per pixel of a width x height block of pixels starting at
// offset: '.' for 00 00 00 00, the palette index (0-9, a-z) for an opaque
// pixel of that colour, 'T' for any other alpha 0 pixel, '?' otherwise.
// Rows are separated by '|'.
std::string Grid(const std::vector<uint8>& data, size_t offset, uint32 width, uint32 height,
	const std::vector<Rgb>& palette);

// A frame for WriteWithGiflib. The raster is given top to bottom; an
// interlaced frame is handed to giflib in stored (four-pass) order.
struct GiflibFrame {
	uint16 left = 0;
	uint16 top = 0;
	uint16 width = 0;
	uint16 height = 0;
	std::vector<uint8> raster;
	bool interlaced = false;
	std::vector<Rgb> localMap;
	int transparentIndex = -1;  // -1: none
	int delay = -1;  // -1: no graphic control block
};

// A GIF written with giflib's sequential writer into memory.
std::vector<uint8> WriteWithGiflib(uint16 width, uint16 height, const std::vector<Rgb>& globalMap,
	const std::vector<GiflibFrame>& frames, uint8 background = 0);

// The stored order of an interlaced image's rows, by the four passes.
std::vector<uint32> InterlacedRows(uint32 height);

#endif
