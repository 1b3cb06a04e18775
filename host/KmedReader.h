// The host's reading of the bitmap streams the add-ons write ('bits', and
// 'kmed' with one 'bits' image per frame), to turn them into PNG files.
// Everything is checked against the bytes really present: a header's claims
// never reach past the end of the data. A stream too large to hold (a
// spooled 'kmed' of many large frames) is read in place: only its headers
// are read, and each frame is found where it lies.
#ifndef KMED_READER_H
#define KMED_READER_H

#include <string>
#include <vector>

#include "BitmapStreamFormat.h"
#include "DataIO.h"
#include "SupportDefs.h"

// One bitmap: its position and size in pixels, and rows of 4-byte pixels
// (blue, green, red, alpha) rowBytes apart inside the data it was read from.
struct BitsImage {
	int32 left = 0;
	int32 top = 0;
	uint32 width = 0;
	uint32 height = 0;
	uint32 rowBytes = 0;
	bool hasAlpha = true;  // B_RGBA32; B_RGB32 pixels are opaque
	const uint8* pixels = nullptr;
};

// Reads a bitmap stream at data (size bytes): the 32-byte big-endian header
// and dataSize bytes of pixels. Returns false with a message for a stream
// that cannot be shown as an image: another magic, a colour space other
// than B_RGB32 or B_RGBA32, bounds out of order, not whole or empty, row or
// data sizes below what the bounds need, or pixels missing. *consumed is
// the header plus dataSize.
bool ReadBitsImage(const uint8* data, size_t size, BitsImage* image, size_t* consumed,
	std::string* error);

// The same checks on the header alone, for a bitmap stream of which
// available bytes (the header's included) are present: the image has no
// pixels pointer, and its pixels start kBitmapHeaderSize bytes after the
// header's start.
bool ReadBitsHeader(const uint8 header[kBitmapHeaderSize], uint64 available, BitsImage* image,
	uint64* consumed, std::string* error);

// A bitmap stream read in place, from position 0: its header checked as
// ReadBitsImage checks it against the stream's length. B_OK (no pixels
// pointer: they start at kBitmapHeaderSize), B_ILLEGAL_DATA with the
// message of ReadBitsImage, or the status of a read that failed, with
// "cannot read: " and its words.
status_t ReadBitsStream(BPositionIO* source, BitsImage* image, std::string* error);

struct KmedFrame {
	uint32 time = 0;  // running time in hundredths of a second
	BitsImage image;
	// The frame's whole bitmap stream (header and dataSize bytes): where it
	// starts in the stream, and in the data it was read from (null when it
	// was read in place).
	off_t bitsOffset = 0;
	const uint8* bits = nullptr;
	size_t bitsSize = 0;
};

struct KmedStream {
	uint32 width = 0;
	uint32 height = 0;
	std::vector<KmedFrame> frames;
};

// Reads an animated bitmap stream: the 48-byte header (frame count
// little-endian at offset 44), then per frame a 'kfrm' chunk and a bitmap
// stream. False with a message when any piece is missing or malformed.
bool ReadKmedStream(const uint8* data, size_t size, KmedStream* stream, std::string* error);

// The same for a stream read in place, from position 0: each frame's place
// and size, its pixels not read (null pointers). B_OK; B_ILLEGAL_DATA with
// the message of ReadKmedStream; or the status of a read of the stream that
// failed, with "cannot read: " and its words.
status_t IndexKmedStream(BPositionIO* source, KmedStream* stream, std::string* error);

#endif
