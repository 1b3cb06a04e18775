#include "KmedReader.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GraphicsDefs.h"
#include "TranslatorFormats.h"

namespace {

constexpr size_t kBitsHeaderSize = 32;
constexpr size_t kKmedHeaderSize = 48;
constexpr size_t kChunkHeaderSize = 12;

uint32 Big(const uint8* bytes)
{
	return (uint32(bytes[0]) << 24) | (uint32(bytes[1]) << 16) | (uint32(bytes[2]) << 8)
		| uint32(bytes[3]);
}

uint32 Little(const uint8* bytes)
{
	return uint32(bytes[0]) | (uint32(bytes[1]) << 8) | (uint32(bytes[2]) << 16)
		| (uint32(bytes[3]) << 24);
}

float BigFloat(const uint8* bytes)
{
	return std::bit_cast<float>(Big(bytes));
}

std::string Hex(uint32 value)
{
	char text[16];
	snprintf(text, sizeof(text), "0x%04X", unsigned(value));
	return text;
}

// A pixel edge that PNG can place: a whole number the size of an int32.
bool WholeEdge(float value)
{
	return std::isfinite(value) && std::floor(value) == value && value >= -2147483648.0f
		&& value < 2147483648.0f;
}

}  // namespace

bool ReadBitsImage(const uint8* data, size_t size, BitsImage* image, size_t* consumed,
	std::string* error)
{
	if (size < kBitsHeaderSize) {
		*error = "the bitmap stream is shorter than its 32-byte header";
		return false;
	}
	if (Big(data) != B_TRANSLATOR_BITMAP) {
		*error = "not a bitmap stream (no 'bits' magic)";
		return false;
	}
	float left = BigFloat(data + 4);
	float top = BigFloat(data + 8);
	float right = BigFloat(data + 12);
	float bottom = BigFloat(data + 16);
	uint32 rowBytes = Big(data + 20);
	uint32 colorSpace = Big(data + 24);
	uint32 dataSize = Big(data + 28);

	if (colorSpace != B_RGB32 && colorSpace != B_RGBA32) {
		*error = "the bitmap's colour space " + Hex(colorSpace)
			+ " cannot be written as PNG (only B_RGB32 and B_RGBA32)";
		return false;
	}
	if (!WholeEdge(left) || !WholeEdge(top) || !WholeEdge(right) || !WholeEdge(bottom)) {
		*error = "the bitmap's bounds are not whole pixel positions";
		return false;
	}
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
	uint64 needRow = 4 * uint64(width);
	uint64 needData = uint64(rowBytes) * uint64(height);
	if (rowBytes < needRow || dataSize < needData) {
		*error = "the bitmap's rowBytes or dataSize is smaller than its bounds need";
		return false;
	}
	if (uint64(size - kBitsHeaderSize) < uint64(dataSize)) {
		*error = "the bitmap stream ends before its pixel data";
		return false;
	}
	image->left = int32(left);
	image->top = int32(top);
	image->width = uint32(width);
	image->height = uint32(height);
	image->rowBytes = rowBytes;
	image->hasAlpha = colorSpace == B_RGBA32;
	image->pixels = data + kBitsHeaderSize;
	*consumed = kBitsHeaderSize + size_t(dataSize);
	return true;
}

bool ReadKmedStream(const uint8* data, size_t size, KmedStream* stream, std::string* error)
{
	if (size < kKmedHeaderSize || Big(data) != FourCC("kmed")) {
		*error = "not an animated bitmap stream (no 48-byte 'kmed' header)";
		return false;
	}
	uint32 headerSize = Big(data + 4);
	if (headerSize < kKmedHeaderSize || headerSize > size) {
		*error = "the 'kmed' header size is out of range";
		return false;
	}
	float right = BigFloat(data + 16);
	float bottom = BigFloat(data + 20);
	stream->width = std::isfinite(right) && right >= 0 && right < 65536 ? uint32(right) + 1 : 0;
	stream->height
		= std::isfinite(bottom) && bottom >= 0 && bottom < 65536 ? uint32(bottom) + 1 : 0;
	uint32 frameCount = Little(data + 44);

	size_t offset = headerSize;
	stream->frames.clear();
	for (uint32 i = 0; i < frameCount; i++) {
		std::string which = "frame " + std::to_string(i + 1) + ": ";
		if (size - offset < kChunkHeaderSize || Big(data + offset) != FourCC("kfrm")) {
			*error = which + "no 'kfrm' chunk where one should be";
			return false;
		}
		uint32 chunkSize = Big(data + offset + 4);
		if (chunkSize < kChunkHeaderSize || chunkSize > size - offset) {
			*error = which + "the 'kfrm' chunk size is out of range";
			return false;
		}
		KmedFrame frame;
		frame.time = Big(data + offset + 8);
		offset += chunkSize;
		size_t consumed = 0;
		if (!ReadBitsImage(data + offset, size - offset, &frame.image, &consumed, error)) {
			*error = which + *error;
			return false;
		}
		offset += consumed;
		stream->frames.push_back(frame);
	}
	return true;
}
