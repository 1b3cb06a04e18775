/*
 * Wraps a frame's zlib data in a complete PNG in memory and has libpng decode that to four bytes a
 * pixel. DecodeApngFrame builds the chunks, creates the libpng structures and releases them, while
 * Decode makes the calls that can end in a longjmp. What is allocated for decoding is reached
 * through FrameDecode, so one cleanup serves success and failure alike. The pixel buffer is the
 * caller's.
 */
#include "ApngFrameDecoder.h"

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <zlib.h>

#include "ByteOrder.h"
#include "PngCallbacks.h"
#include "PngFormats.h"

namespace {

// The largest IDAT chunk of the frame's own PNG; longer data takes several.
constexpr size_t kIdatPiece = 1 << 20;

void AppendChunk(std::vector<uint8>* png, const char* type, const uint8* data, size_t length)
{
	uint8 head[8];
	StoreBigEndianInt32(head, uint32(length));
	memcpy(head + 4, type, 4);
	png->insert(png->end(), head, head + 8);
	if (length > 0)
		png->insert(png->end(), data, data + length);
	uint32 crc = uint32(crc32(0, head + 4, 4));
	// The checksum covers type and data but not the length. An empty chunk must skip this call:
	// zlib's crc32 returns its initial value for a null pointer, which would discard the checksum
	// of the type.
	if (length > 0)
		crc = uint32(crc32(crc, data, uInt(length)));
	uint8 tail[4];
	StoreBigEndianInt32(tail, crc);
	png->insert(png->end(), tail, tail + 4);
}

// What the decoding frame allocates, freed by the caller whatever happens.
struct FrameDecode {
	PngCall call;
	png_structp png = nullptr;
	png_infop info = nullptr;
	png_bytep* rows = nullptr;
	ApngFramePixels* pixels = nullptr;
};

// Room for size bytes in the frame's buffer, grown by doubling; false when
// out of memory.
bool Reserve(ApngFramePixels* pixels, size_t size)
{
	if (size <= pixels->capacity)
		return true;
	size_t capacity = pixels->capacity < 64 * 1024 ? 64 * 1024 : pixels->capacity;
	// From 64 KiB, a request for 200000 bytes doubles twice, to 262144. Above half of SIZE_MAX the
	// exact size is taken, since doubling would overflow.
	while (capacity < size)
		capacity = capacity > SIZE_MAX / 2 ? size : capacity * 2;
	// The result is held apart because a failed realloc leaves the old block allocated;
	// pixels->data must still point to it for the destructor to free.
	uint8* grown = static_cast<uint8*>(realloc(pixels->data, capacity));
	if (grown == nullptr)
		return false;
	pixels->data = grown;
	pixels->capacity = capacity;
	return true;
}

// Holds no object with a destructor: libpng may leave it by longjmp.
status_t Decode(FrameDecode* decode, uint32 width, uint32 height)
{
	png_structp png = decode->png;
	png_infop info = decode->info;
	ApngFramePixels* pixels = decode->pixels;
	// A libpng error resumes here with a nonzero value. What is needed afterwards lives in
	// *decode, outside this function's frame, so the jump does not disturb it.
	if (setjmp(png_jmpbuf(png)))
		return PngFailureStatus(decode->call);
	// Replaces libpng's default limit of 1000000 pixels a side, which would refuse wider or taller
	// frames.
	png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
	png_read_info(png, info);
	png_set_expand(png);
	png_set_scale_16(png);
	png_set_gray_to_rgb(png);
	// The filler adds an opaque fourth byte only to rows without alpha; alpha expanded from tRNS
	// or present in the data is kept.
	png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
	png_set_bgr(png);
	int passes = png_set_interlace_handling(png);
	png_read_update_info(png, info);
	size_t rowBytes = size_t(width) * 4;
	// The buffers below are sized from rowBytes, so a row of another length would not fit them.
	if (png_get_rowbytes(png, info) != rowBytes)
		return B_ILLEGAL_DATA;
	if (passes > 1) {
		if (!Reserve(pixels, rowBytes * height))
			return B_NO_MEMORY;
		memset(pixels->data, 0, rowBytes * height);
		decode->rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
		if (decode->rows == nullptr)
			return B_NO_MEMORY;
		for (uint32 y = 0; y < height; y++)
			decode->rows[y] = pixels->data + y * rowBytes;
		png_read_image(png, decode->rows);
		pixels->size = rowBytes * height;
		return B_OK;
	}
	for (uint32 y = 0; y < height; y++) {
		// Growing may move the buffer, so the row's address is worked out after Reserve. The size
		// advances only once a row is complete, so after an error it counts whole rows.
		if (!Reserve(pixels, pixels->size + rowBytes))
			return B_NO_MEMORY;
		png_read_row(png, pixels->data + pixels->size, nullptr);
		pixels->size += rowBytes;
	}
	return B_OK;
}

}  // namespace

status_t DecodeApngFrame(const ApngFile& file, const ApngFrame& frame, ApngFramePixels* pixels)
{
	const uint32 width = frame.control.width;
	const uint32 height = frame.control.height;
	std::vector<uint8> png;
	try {
		png.reserve(kPngSignatureLength + 25 + file.palette.size() + file.transparency.size()
			+ frame.data.size() + 12 * (frame.data.size() / kIdatPiece + 3));
		png.insert(png.end(), kPngSignature, kPngSignature + kPngSignatureLength);
		uint8 ihdr[13];
		StoreBigEndianInt32(ihdr, width);
		StoreBigEndianInt32(ihdr + 4, height);
		ihdr[8] = file.header.bitDepth;
		ihdr[9] = file.header.colorType;
		ihdr[10] = 0;
		ihdr[11] = 0;
		ihdr[12] = file.header.interlaced ? 1 : 0;
		AppendChunk(&png, "IHDR", ihdr, sizeof(ihdr));
		if (!file.palette.empty())
			AppendChunk(&png, "PLTE", file.palette.data(), file.palette.size());
		if (!file.transparency.empty())
			AppendChunk(&png, "tRNS", file.transparency.data(), file.transparency.size());
		for (size_t at = 0; at < frame.data.size(); at += kIdatPiece) {
			size_t length
				= frame.data.size() - at < kIdatPiece ? frame.data.size() - at : kIdatPiece;
			AppendChunk(&png, "IDAT", frame.data.data() + at, length);
		}
		AppendChunk(&png, "IEND", nullptr, 0);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}

	BMemoryIO stream(png.data(), png.size());
	FrameDecode decode;
	decode.call.stream = &stream;
	decode.pixels = pixels;
	// Only the size is reset; a buffer left from an earlier frame keeps its capacity and is used
	// again.
	pixels->size = 0;
	decode.png = CreatePngReader(&decode.call);
	if (decode.png == nullptr)
		return B_NO_MEMORY;
	decode.info = png_create_info_struct(decode.png);
	status_t status = decode.info != nullptr ? Decode(&decode, width, height) : B_NO_MEMORY;
	png_destroy_read_struct(&decode.png, decode.info != nullptr ? &decode.info : nullptr, nullptr);
	free(decode.rows);
	return status;
}
