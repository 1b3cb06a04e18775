/*
 * Checks bitmap streams and describes them without copying pixels. ReadKmedStream() walks the data
 * with one offset: header, then for each frame a chunk and a bitmap, which it gives to
 * ReadBitsImage() with the bytes that remain. The number of bytes consumed there moves the offset
 * to the next chunk. The results point into the caller's data, which must outlive them.
 */
#include "KmedReader.h"

#include <cmath>
#include <cstdio>

#include "AnimatedBitmapFormat.h"
#include "BitmapStreamFormat.h"
#include "GraphicsDefs.h"

namespace {

std::string Hex(uint32 value)
{
	char text[16];
	snprintf(text, sizeof(text), "0x%04X", unsigned(value));
	return text;
}

// A pixel edge that PNG can place: a whole number the size of an int32.
bool WholeEdge(float value)
{
	// The upper bound is strict because 2147483648 is one past the largest int32. Edges that pass
	// can be cast to int32 without overflow.
	return std::isfinite(value) && std::floor(value) == value && value >= -2147483648.0f
		&& value < 2147483648.0f;
}

}  // namespace

bool ReadBitsImage(const uint8* data, size_t size, BitsImage* image, size_t* consumed,
	std::string* error)
{
	// Must come before decoding, which reads the header's bytes.
	if (size < kBitmapHeaderSize) {
		*error = "the bitmap stream is shorter than its 32-byte header";
		return false;
	}
	BitmapHeader header = DecodeBitmapHeader(data);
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
	// Edges are inclusive: left 0 and right 47 make 48 pixels. Doubles keep the difference and the
	// + 1 exact, where floats would round large positions.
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
	// 64-bit products cannot overflow here. A 48 x 48 image needs rows of at least 192 bytes and,
	// with rows of just that size, 9216 bytes of data.
	uint64 needRow = 4 * uint64(width);
	uint64 needData = uint64(rowBytes) * uint64(height);
	if (rowBytes < needRow || dataSize < needData) {
		*error = "the bitmap's rowBytes or dataSize is smaller than its bounds need";
		return false;
	}
	// The size check at the top keeps this subtraction from wrapping. dataSize may exceed what the
	// rows need; all of it is counted as consumed, so that the next chunk is found after it.
	if (uint64(size - kBitmapHeaderSize) < uint64(dataSize)) {
		*error = "the bitmap stream ends before its pixel data";
		return false;
	}
	// The outputs are set only once every check has passed, so a failure leaves *image and
	// *consumed as they were.
	image->left = int32(left);
	image->top = int32(top);
	image->width = uint32(width);
	image->height = uint32(height);
	image->rowBytes = rowBytes;
	image->hasAlpha = colorSpace == B_RGBA32;
	image->pixels = data + kBitmapHeaderSize;
	*consumed = kBitmapHeaderSize + size_t(dataSize);
	return true;
}

bool ReadKmedStream(const uint8* data, size_t size, KmedStream* stream, std::string* error)
{
	KmedHeader header;
	if (size >= kKmedHeaderSize)
		header = DecodeKmedHeader(data);
	// The size is tested first, so the magic is looked at only in a header that was decoded.
	if (size < kKmedHeaderSize || header.magic != B_TRANSLATOR_ANIMATED_BITMAP) {
		*error = "not an animated bitmap stream (no 48-byte 'kmed' header)";
		return false;
	}
	uint32 headerSize = header.headerSize;
	// A header longer than 48 bytes is accepted and its extra bytes skipped. The upper bound keeps
	// the first offset within the data.
	if (headerSize < kKmedHeaderSize || headerSize > size) {
		*error = "the 'kmed' header size is out of range";
		return false;
	}
	float right = header.right;
	float bottom = header.bottom;
	// A right edge of 47 gives width 48. An edge that is negative, not finite or 65536 and above
	// gives 0 and no failure, so callers must expect 0.
	stream->width = std::isfinite(right) && right >= 0 && right < 65536 ? uint32(right) + 1 : 0;
	stream->height
		= std::isfinite(bottom) && bottom >= 0 && bottom < 65536 ? uint32(bottom) + 1 : 0;
	uint32 frameCount = header.frameCount;

	size_t offset = headerSize;
	stream->frames.clear();
	// The count is only a claim, so nothing is reserved for it: each round must find its bytes,
	// and a count too high fails at the first absent chunk. A count of 0 succeeds with no frames.
	for (uint32 i = 0; i < frameCount; i++) {
		std::string which = "frame " + std::to_string(i + 1) + ": ";
		KmedFrameChunk chunk;
		if (size - offset >= kKmedFrameChunkSize)
			chunk = DecodeKmedFrameChunk(data + offset);
		if (size - offset < kKmedFrameChunkSize || chunk.magic != B_ANIMATED_BITMAP_FRAME) {
			*error = which + "no 'kfrm' chunk where one should be";
			return false;
		}
		uint32 chunkSize = chunk.chunkSize;
		// With chunkSize at most size - offset, the offset never passes size and the unsigned
		// subtractions in this loop cannot wrap.
		if (chunkSize < kKmedFrameChunkSize || chunkSize > size - offset) {
			*error = which + "the 'kfrm' chunk size is out of range";
			return false;
		}
		KmedFrame frame;
		frame.time = chunk.time;
		offset += chunkSize;
		size_t consumed = 0;
		if (!ReadBitsImage(data + offset, size - offset, &frame.image, &consumed, error)) {
			*error = which + *error;
			return false;
		}
		frame.bits = data + offset;
		frame.bitsSize = consumed;
		offset += consumed;
		stream->frames.push_back(frame);
	}
	return true;
}
