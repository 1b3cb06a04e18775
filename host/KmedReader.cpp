/*
 * Checks 'bits' and 'kmed' streams and records where their images lie, without copying pixels.
 * ReadBitsHeader holds the rules for one bitmap, and both the readers of single bitmaps and the
 * walk over frames go through it. IndexKmedStream does that walk through a BPositionIO, reading
 * headers only and stepping over the pixel data. ReadKmedStream wraps memory in a BMemoryIO, runs
 * the same walk and then turns the offsets it found into pointers, so both ways of reading accept
 * the same streams.
 */
#include "KmedReader.h"

#include <cmath>
#include <cstdio>

#include "AnimatedBitmapFormat.h"
#include "GraphicsDefs.h"
#include "StatusName.h"

namespace {

const char kShortBitmap[] = "the bitmap stream is shorter than its 32-byte header";

std::string Hex(uint32 value)
{
	char text[16];
	snprintf(text, sizeof(text), "0x%04X", unsigned(value));
	return text;
}

// A pixel edge that PNG can place: a whole number the size of an int32.
bool WholeEdge(float value)
{
	// The upper bound is exclusive because 2^31 itself does not fit an int32, while -2^31 does.
	// Both are exact as floats. This check is what makes the later casts of left and top to int32
	// well defined.
	return std::isfinite(value) && std::floor(value) == value && value >= -2147483648.0f
		&& value < 2147483648.0f;
}

// Reads size bytes at position: B_OK, or the status of a read that failed
// with its words (the bytes were found present: a short read is a failure).
status_t ReadExactly(BPositionIO* source, off_t position, void* buffer, size_t size,
	std::string* error)
{
	ssize_t got = source->ReadAt(position, buffer, size);
	if (got == ssize_t(size))
		return B_OK;
	status_t status = got < 0 ? status_t(got) : B_IO_ERROR;
	*error = "cannot read: " + StatusMessage(status);
	return status;
}

// The length of a stream read in place.
status_t LengthOf(BPositionIO* source, uint64* length, std::string* error)
{
	off_t size = 0;
	status_t status = source->GetSize(&size);
	// A negative length would become a huge one once cast to uint64, and every check against it
	// would pass.
	if (status == B_OK && size < 0)
		status = B_IO_ERROR;
	if (status != B_OK) {
		*error = "cannot read: " + StatusMessage(status);
		return status;
	}
	*length = uint64(size);
	return B_OK;
}

}  // namespace

// The caller must have made sure that available is at least kBitmapHeaderSize. The image and
// *consumed are written only after every check has passed, so a failure leaves both as they were.
bool ReadBitsHeader(const uint8 bytes[kBitmapHeaderSize], uint64 available, BitsImage* image,
	uint64* consumed, std::string* error)
{
	BitmapHeader header = DecodeBitmapHeader(bytes);
	if (header.magic != B_TRANSLATOR_BITMAP) {
		*error = "not a bitmap stream (no 'bits' magic)";
		return false;
	}
	float left = header.left;
	float top = header.top;
	float right = header.right;
	float bottom = header.bottom;
	uint32 rowBytes = header.rowBytes;
	uint32 colorSpace = header.colorSpace;
	uint32 dataSize = header.dataSize;

	if (colorSpace != B_RGB32 && colorSpace != B_RGBA32) {
		*error = "the bitmap's colour space " + Hex(colorSpace)
			+ " cannot be written as PNG (only B_RGB32 and B_RGBA32)";
		return false;
	}
	if (!WholeEdge(left) || !WholeEdge(top) || !WholeEdge(right) || !WholeEdge(bottom)) {
		*error = "the bitmap's bounds are not whole pixel positions";
		return false;
	}
	// Edges are inclusive: left 0 and right 15 give a width of 16. The sum is done in double,
	// which holds it exactly, whereas int32 could overflow and float could round.
	double width = double(right) - double(left) + 1;
	double height = double(bottom) - double(top) + 1;
	if (width < 1 || height < 1) {
		*error = "the bitmap has no pixels: PNG cannot hold an empty image";
		return false;
	}
	// Within PNG's limits and libpng's, and a row within 32 bits.
	if (width > double(UINT32_MAX / 4) || height > double(INT32_MAX)) {
		*error = "the bitmap is too large for PNG";
		return false;
	}
	// The limits above keep 4 x width within 32 bits, and a 32-bit rowBytes times a height below
	// 2^31 within 64, so neither product wraps. A 16 x 2 bitmap needs a rowBytes of at least 64
	// and, with 64, a dataSize of at least 128; larger values are taken as padding.
	uint64 needRow = 4 * uint64(width);
	uint64 needData = uint64(rowBytes) * uint64(height);
	if (rowBytes < needRow || dataSize < needData) {
		*error = "the bitmap's rowBytes or dataSize is smaller than its bounds need";
		return false;
	}
	// Subtracting on this side avoids adding to the claimed size. It relies on available covering
	// the header, as the difference would wrap otherwise.
	if (available - kBitmapHeaderSize < uint64(dataSize)) {
		*error = "the bitmap stream ends before its pixel data";
		return false;
	}
	image->left = int32(left);
	image->top = int32(top);
	image->width = uint32(width);
	image->height = uint32(height);
	image->rowBytes = rowBytes;
	image->hasAlpha = colorSpace == B_RGBA32;
	image->pixels = nullptr;
	*consumed = kBitmapHeaderSize + uint64(dataSize);
	return true;
}

bool ReadBitsImage(const uint8* data, size_t size, BitsImage* image, size_t* consumed,
	std::string* error)
{
	if (size < kBitmapHeaderSize) {
		*error = kShortBitmap;
		return false;
	}
	uint64 whole = 0;
	if (!ReadBitsHeader(data, size, image, &whole, error))
		return false;
	// The pixels are not copied: the image is valid only while the caller's data is.
	image->pixels = data + kBitmapHeaderSize;
	*consumed = size_t(whole);
	return true;
}

status_t ReadBitsStream(BPositionIO* source, BitsImage* image, std::string* error)
{
	uint64 size = 0;
	if (status_t status = LengthOf(source, &size, error); status != B_OK)
		return status;
	if (size < kBitmapHeaderSize) {
		*error = kShortBitmap;
		return B_ILLEGAL_DATA;
	}
	uint8 bytes[kBitmapHeaderSize];
	if (status_t status = ReadExactly(source, 0, bytes, sizeof(bytes), error); status != B_OK)
		return status;
	uint64 consumed = 0;
	return ReadBitsHeader(bytes, size, image, &consumed, error) ? B_OK : B_ILLEGAL_DATA;
}

status_t IndexKmedStream(BPositionIO* source, KmedStream* stream, std::string* error)
{
	uint64 size = 0;
	if (status_t status = LengthOf(source, &size, error); status != B_OK)
		return status;
	KmedHeader header;
	if (size >= kKmedHeaderSize) {
		uint8 bytes[kKmedHeaderSize];
		if (status_t status = ReadExactly(source, 0, bytes, sizeof(bytes), error); status != B_OK)
			return status;
		header = DecodeKmedHeader(bytes);
	}
	// The size is tested first, so the magic is looked at only when a header was really read.
	if (size < kKmedHeaderSize || header.magic != B_TRANSLATOR_ANIMATED_BITMAP) {
		*error = "not an animated bitmap stream (no 48-byte 'kmed' header)";
		return B_ILLEGAL_DATA;
	}
	uint32 headerSize = header.headerSize;
	if (headerSize < kKmedHeaderSize || headerSize > size) {
		*error = "the 'kmed' header size is out of range";
		return B_ILLEGAL_DATA;
	}
	float right = header.right;
	float bottom = header.bottom;
	// The range is tested before the cast, since converting a float that does not fit a uint32 is
	// undefined. An edge of 319 gives 320; an edge that is negative, too large or not finite gives
	// 0, and the reading goes on.
	stream->width = std::isfinite(right) && right >= 0 && right < 65536 ? uint32(right) + 1 : 0;
	stream->height
		= std::isfinite(bottom) && bottom >= 0 && bottom < 65536 ? uint32(bottom) + 1 : 0;
	uint32 frameCount = header.frameCount;

	// Each frame read takes at least a chunk and a bitmap header of the
	// bytes present, so the list never outgrows the stream.
	uint64 offset = headerSize;
	stream->frames.clear();
	for (uint32 i = 0; i < frameCount; i++) {
		std::string which = "frame " + std::to_string(i + 1) + ": ";
		KmedFrameChunk chunk;
		// offset never passes size, so size - offset cannot wrap: it starts at a checked
		// headerSize, and each step added below has first been compared with the bytes left.
		if (size - offset >= kKmedFrameChunkSize) {
			uint8 bytes[kKmedFrameChunkSize];
			if (status_t status = ReadExactly(source, off_t(offset), bytes, sizeof(bytes), error);
				status != B_OK) {
				*error = which + *error;
				return status;
			}
			chunk = DecodeKmedFrameChunk(bytes);
		}
		if (size - offset < kKmedFrameChunkSize || chunk.magic != B_ANIMATED_BITMAP_FRAME) {
			*error = which + "no 'kfrm' chunk where one should be";
			return B_ILLEGAL_DATA;
		}
		uint32 chunkSize = chunk.chunkSize;
		// The chunk may be longer than the part decoded here; its own size decides where the
		// bitmap starts, so extra bytes are skipped.
		if (chunkSize < kKmedFrameChunkSize || chunkSize > size - offset) {
			*error = which + "the 'kfrm' chunk size is out of range";
			return B_ILLEGAL_DATA;
		}
		KmedFrame frame;
		frame.time = chunk.time;
		offset += chunkSize;
		if (size - offset < kBitmapHeaderSize) {
			*error = which + kShortBitmap;
			return B_ILLEGAL_DATA;
		}
		uint8 bits[kBitmapHeaderSize];
		if (status_t status = ReadExactly(source, off_t(offset), bits, sizeof(bits), error);
			status != B_OK) {
			*error = which + *error;
			return status;
		}
		uint64 consumed = 0;
		if (!ReadBitsHeader(bits, size - offset, &frame.image, &consumed, error)) {
			*error = which + *error;
			return B_ILLEGAL_DATA;
		}
		frame.bitsOffset = off_t(offset);
		frame.bitsSize = size_t(consumed);
		// consumed covers the header and dataSize bytes, found present by ReadBitsHeader, so the
		// next chunk is looked for right after the pixel data.
		offset += consumed;
		stream->frames.push_back(frame);
	}
	return B_OK;
}

bool ReadKmedStream(const uint8* data, size_t size, KmedStream* stream, std::string* error)
{
	BMemoryIO source(static_cast<const void*>(data), size);
	if (IndexKmedStream(&source, stream, error) != B_OK)
		return false;
	// Done after the whole walk has succeeded. The pointers lead into data, which must outlive the
	// stream's frames.
	for (KmedFrame& frame : stream->frames) {
		frame.bits = data + frame.bitsOffset;
		frame.image.pixels = frame.bits + kBitmapHeaderSize;
	}
	return true;
}
