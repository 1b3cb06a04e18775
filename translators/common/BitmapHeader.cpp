/*
 * Moves a bitmap header between its struct and its bytes on a stream, and decides whether a stream
 * holds a bitmap that the frame accepts. IdentifyBitmapStream drives the reading side: it reads
 * the header, tests magic and colour space, has CheckBitmapHeader prove the sizes, and only then
 * fills the caller's info. Nothing is kept between calls, but the stream stays where the read
 * ended.
 */
#include "BitmapHeader.h"

#include <cmath>
#include <cstdio>

#include "Checked.h"
#include "FormatRecords.h"
#include "GraphicsDefs.h"

namespace {

// ceil(high - low) + 1 in double precision, or a negative value when that is
// not a whole number of pixels below limit.
double PixelCount(float low, float high, double limit)
{
	// Bounds name the first and last pixel, hence the + 1: 0 to 639 gives 640.
	double count = std::ceil(double(high) - double(low)) + 1.0;
	// The negated range test also refuses a NaN, which infinite bounds can produce.
	if (!(count >= 1.0 && count <= limit))
		return -1.0;
	return count;
}

}  // namespace

status_t WriteBitmapHeader(BPositionIO* destination, const BitmapHeader& header)
{
	uint8 bytes[kBitmapHeaderSize];
	EncodeBitmapHeader(header, bytes);
	ssize_t written = destination->Write(bytes, sizeof(bytes));
	return written < 0 ? status_t(written) : B_OK;
}

ssize_t ReadBitmapHeader(BPositionIO* source, BitmapHeader* header)
{
	off_t position = source->Seek(0, SEEK_SET);
	if (position < 0)
		return ssize_t(position);
	uint8 bytes[kBitmapHeaderSize];
	ssize_t count = source->Read(bytes, sizeof(bytes));
	if (count == ssize_t(sizeof(bytes)))
		*header = DecodeBitmapHeader(bytes);
	return count;
}

status_t CheckBitmapHeader(const BitmapHeader& header, BitmapExtent* extent)
{
	if (!(header.right >= header.left) || !(header.bottom >= header.top))
		return B_ILLEGAL_DATA;

	// 4 * W must fit in 32 bits, and H * rowBytes with rowBytes >= 4 too.
	double width = PixelCount(header.left, header.right, double(UINT32_MAX / 4));
	double height = PixelCount(header.top, header.bottom, double(UINT32_MAX / 4));
	if (width < 0 || height < 0)
		return B_ILLEGAL_DATA;

	uint32 w = uint32(width);
	uint32 h = uint32(height);
	uint32 minRowBytes;
	// A width of 640 needs rowBytes of at least 2560; more is accepted as padding.
	if (!CheckedMul<uint32>(4, w, &minRowBytes) || header.rowBytes < minRowBytes)
		return B_ILLEGAL_DATA;
	uint32 minDataSize;
	// Padding counts here: 480 rows of 2560 bytes need a dataSize of at least 1228800.
	if (!CheckedMul<uint32>(h, header.rowBytes, &minDataSize) || header.dataSize < minDataSize)
		return B_ILLEGAL_DATA;

	extent->width = w;
	extent->height = h;
	return B_OK;
}

status_t IdentifyBitmapStream(BPositionIO* source, const translation_format& bitsRow,
	translator_info* outInfo, BitmapTestObserver* observer)
{
	BitmapHeader header;
	ssize_t count = ReadBitmapHeader(source, &header);
	if (count < 0)
		return status_t(count);
	if (count < ssize_t(kBitmapHeaderSize) || header.magic != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	if (observer != nullptr)
		observer->HeaderAccepted(header);

	// Tested before the sizes, so another colour space gives B_NO_TRANSLATOR even when its bounds
	// are bad.
	if (header.colorSpace != B_RGB32 && header.colorSpace != B_RGBA32) {
		if (observer != nullptr)
			observer->ColorSpaceRefused(header.colorSpace);
		return B_NO_TRANSLATOR;
	}
	BitmapExtent extent;
	if (status_t status = CheckBitmapHeader(header, &extent); status != B_OK)
		return status;

	char name[B_MIME_TYPE_LENGTH];
	if (snprintf(name, sizeof(name), "%s, type %d", bitsRow.name, int(header.colorSpace)) < 0)
		name[0] = '\0';
	FillTranslatorInfo(outInfo, bitsRow, name);
	if (observer != nullptr)
		observer->Identified(*outInfo);
	return B_OK;
}
