/*
 * Reads the start of a PNG file straight from the stream, without libpng, and reports what it
 * finds. The signature, the header and the details are read in that order, each from the position
 * the step before left. The pixel limit check stands apart and needs only a width and height.
 */
#include "PngHeader.h"

#include <cstring>
#include <zlib.h>

#include "ByteOrder.h"
#include "Checked.h"
#include "PixelLimit.h"
#include "PngFormats.h"
#include "TranslatorExtensions.h"

namespace {

// The largest value PNG allows in its four-byte integers; it bounds chunk lengths below as well as
// the dimensions.
constexpr uint32 kMaxPngDimension = 0x7FFFFFFF;
constexpr size_t kIhdrLength = 13;
// Chunks looked at for the details before giving up on finding the image
// data; real files carry a handful.
constexpr int kMaxDetailChunks = 64;

uint32 LoadBig(const uint8* bytes)
{
	return LoadBigEndianInt32(bytes);
}

bool SameType(const uint8* bytes, const char* type)
{
	return memcmp(bytes, type, 4) == 0;
}

// The bit depths PNG allows for each colour type.
bool ValidDepth(uint8 colorType, uint8 depth)
{
	switch (colorType) {
		case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
		case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
		case 2:
		case 4:
		case 6: return depth == 8 || depth == 16;
		default: return false;
	}
}

}  // namespace

const char* PngColorTypeName(uint8 colorType)
{
	switch (colorType) {
		case 0: return "grey";
		case 2: return "rgb";
		case 3: return "palette";
		case 4: return "grey+alpha";
		case 6: return "rgba";
		default: return "unknown";
	}
}

status_t ReadPngSignature(BPositionIO* source)
{
	uint8 signature[kPngSignatureLength];
	// A source shorter than eight bytes is simply not a PNG, while a read error keeps its own
	// status.
	ssize_t count = source->Read(signature, sizeof(signature));
	if (count < 0)
		return status_t(count);
	if (count != ssize_t(sizeof(signature))
		|| memcmp(signature, kPngSignature, sizeof(signature)) != 0)
		return B_NO_TRANSLATOR;
	return B_OK;
}

// The source must stand just after the signature. *header is filled only once every check has
// passed.
status_t ReadPngHeader(BPositionIO* source, PngHeader* header)
{
	// Length, type, 13 data bytes, CRC.
	uint8 chunk[8 + kIhdrLength + 4];
	ssize_t count = source->Read(chunk, sizeof(chunk));
	if (count < 0)
		return status_t(count);
	if (count != ssize_t(sizeof(chunk)) || LoadBig(chunk) != kIhdrLength
		|| !SameType(chunk + 4, "IHDR"))
		return B_ILLEGAL_DATA;
	// The CRC covers the type and the data but not the length field: 4 + 13 = 17 bytes from offset
	// 4.
	uint32 crc = uint32(crc32(0, chunk + 4, 4 + kIhdrLength));
	if (crc != LoadBig(chunk + 8 + kIhdrLength))
		return B_ILLEGAL_DATA;

	const uint8* data = chunk + 8;
	uint32 width = LoadBig(data);
	uint32 height = LoadBig(data + 4);
	uint8 depth = data[8];
	uint8 colorType = data[9];
	// Compression and filter method 0 are the only ones defined; interlace
	// is none (0) or Adam7 (1).
	if (width == 0 || height == 0 || width > kMaxPngDimension || height > kMaxPngDimension
		|| !ValidDepth(colorType, depth) || data[10] != 0 || data[11] != 0 || data[12] > 1)
		return B_ILLEGAL_DATA;

	header->width = width;
	header->height = height;
	header->bitDepth = depth;
	header->colorType = colorType;
	header->interlaced = data[12] == 1;
	return B_OK;
}

status_t CheckPixelLimit(uint32 width, uint32 height, BMessage* settings)
{
	if (ExceedsPixelLimit(settings, width, height))
		return B_LIMIT_REACHED;
	// A bitmap takes 4 bytes a pixel and its size must fit 32 bits: 32768 x 32768 needs 2^32
	// bytes, one too many.
	uint32 dataSize;
	if (!CheckedMul<uint32>(4, width, height, &dataSize))
		return B_NO_MEMORY;
	return B_OK;
}

// Expects the source just after IHDR and leaves it wherever the walk stops, so a caller that reads
// on must seek first.
void AddPngDetails(BPositionIO* source, const PngHeader& header, BMessage* message)
{
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_WIDTH, int32(header.width));
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_HEIGHT, int32(header.height));
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_FRAMES, 1);
	message->AddString(B_TRANSLATOR_EXT_DETAIL_COLOR_TYPE, PngColorTypeName(header.colorType));
	message->AddInt32(B_TRANSLATOR_EXT_DETAIL_BIT_DEPTH, header.bitDepth);
	message->AddBool(B_TRANSLATOR_EXT_DETAIL_INTERLACED, header.interlaced);

	// Walk the chunk headers up to the image data, skipping their contents;
	// a file cut or damaged here tells what it told so far.
	bool transparent = header.colorType == 4 || header.colorType == 6;
	// -1 means no usable PLTE was seen, and then no colour count is added.
	int32 colors = -1;
	off_t position = source->Position();
	for (int i = 0; i < kMaxDetailChunks && position >= 0; i++) {
		uint8 chunk[8];
		if (source->Read(chunk, sizeof(chunk)) != ssize_t(sizeof(chunk)))
			break;
		uint32 length = LoadBig(chunk);
		if (length > kMaxPngDimension || SameType(chunk + 4, "IDAT") || SameType(chunk + 4, "IEND"))
			break;
		// Three bytes an entry, so a length of 768 means 256 colours. The presence of tRNS alone
		// counts as transparency; its values are not read.
		if (SameType(chunk + 4, "PLTE") && length % 3 == 0)
			colors = int32(length / 3);
		else if (SameType(chunk + 4, "tRNS"))
			transparent = true;
		// Past the length and type, the data and the CRC: a chunk with 5 data bytes takes 17.
		position += 8 + off_t(length) + 4;
		if (source->Seek(position, SEEK_SET) != position)
			break;
	}
	// RGB files may carry a PLTE too, as a mere suggestion, so the count is told for palette
	// images only.
	if (header.colorType == 3 && colors >= 0)
		message->AddInt32(B_TRANSLATOR_EXT_DETAIL_COLORS, colors);
	message->AddBool(B_TRANSLATOR_EXT_DETAIL_TRANSPARENT, transparent);
}
