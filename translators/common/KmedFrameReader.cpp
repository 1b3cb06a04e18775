/*
 * Reads an animated bitmap stream strictly forward after one seek to its start, so ReadHeader must
 * succeed before the first ReadFrame. Each size field may exceed the layout known here; the
 * surplus is skipped, which leaves the stream at the next structure. ReadFrame does not count
 * against the header's frame count, so stopping in time is up to the caller.
 */
#include "KmedFrameReader.h"

#include <cmath>
#include <cstring>
#include <new>

#include "AnimatedBitmapFormat.h"
#include "BitmapHeader.h"
#include "GraphicsDefs.h"

namespace {

// Pixels across one side of the screen from two inclusive float bounds, as
// for a bitmap: ceil(high - low) + 1; 0 for bounds that describe none.
uint32 SideOf(float low, float high)
{
	// The negated comparison also catches NaN, which compares false with everything.
	if (!(high >= low) || !std::isfinite(low) || !std::isfinite(high))
		return 0;
	// The bounds are inclusive: 0 to 319 gives 320. A side over 65535 becomes 0, which ReadHeader
	// refuses.
	double side = std::ceil(double(high) - double(low)) + 1;
	return side > 65535 ? 0 : uint32(side);
}

}  // namespace

status_t KmedFrameReader::_ReadExactly(void* buffer, size_t size)
{
	ssize_t got = fSource->Read(buffer, size);
	if (got < 0)
		return status_t(got);
	return size_t(got) == size ? B_OK : B_ILLEGAL_DATA;
}

status_t KmedFrameReader::_Skip(uint64 size)
{
	// Skips by reading, so a claimed size that runs past the end of the stream fails in
	// _ReadExactly. 10000 bytes take reads of 4096, 4096 and 1808.
	uint8 scratch[4096];
	while (size > 0) {
		size_t chunk = size < sizeof(scratch) ? size_t(size) : sizeof(scratch);
		if (status_t status = _ReadExactly(scratch, chunk); status != B_OK)
			return status;
		size -= chunk;
	}
	return B_OK;
}

status_t KmedFrameReader::ReadHeader()
{
	if (fSource->Seek(0, SEEK_SET) < 0)
		return B_ILLEGAL_DATA;
	uint8 bytes[kKmedHeaderSize];
	ssize_t got = fSource->Read(bytes, sizeof(bytes));
	if (got < 0)
		return status_t(got);
	// Too short for a header means another format, not damaged data, hence not _ReadExactly with
	// its B_ILLEGAL_DATA.
	if (size_t(got) < sizeof(bytes))
		return B_NO_TRANSLATOR;
	KmedHeader header = DecodeKmedHeader(bytes);
	if (header.magic != B_TRANSLATOR_ANIMATED_BITMAP)
		return B_NO_TRANSLATOR;
	// The lower bound on headerSize keeps the subtraction in the final _Skip from wrapping.
	if (header.headerSize < kKmedHeaderSize
		|| (header.colorSpace != B_RGBA32 && header.colorSpace != B_RGB32))
		return B_ILLEGAL_DATA;
	fScreenWidth = SideOf(header.left, header.right);
	fScreenHeight = SideOf(header.top, header.bottom);
	if (fScreenWidth == 0 || fScreenHeight == 0)
		return B_ILLEGAL_DATA;
	fFrameCount = header.frameCount;
	// A longer header than this one: what follows it is not ours to read.
	return _Skip(header.headerSize - kKmedHeaderSize);
}

status_t KmedFrameReader::ReadFrame(KmedFrameInfo* info, std::vector<uint8>* pixels)
{
	uint8 chunkBytes[kKmedFrameChunkSize];
	if (status_t status = _ReadExactly(chunkBytes, sizeof(chunkBytes)); status != B_OK)
		return status;
	KmedFrameChunk chunk = DecodeKmedFrameChunk(chunkBytes);
	if (chunk.magic != B_ANIMATED_BITMAP_FRAME || chunk.chunkSize < kKmedFrameChunkSize)
		return B_ILLEGAL_DATA;
	if (status_t status = _Skip(chunk.chunkSize - kKmedFrameChunkSize); status != B_OK)
		return status;

	uint8 headerBytes[kBitmapHeaderSize];
	if (status_t status = _ReadExactly(headerBytes, sizeof(headerBytes)); status != B_OK)
		return status;
	BitmapHeader header = DecodeBitmapHeader(headerBytes);
	BitmapExtent extent;
	if (header.magic != B_TRANSLATOR_BITMAP
		|| (header.colorSpace != B_RGBA32 && header.colorSpace != B_RGB32)
		|| CheckBitmapHeader(header, &extent) != B_OK)
		return B_ILLEGAL_DATA;
	// Filled before the pixels are read, so *info is already changed when a row fails.
	info->time = chunk.time;
	info->left = int64(std::floor(header.left));
	info->top = int64(std::floor(header.top));
	info->width = extent.width;
	info->height = extent.height;

	const size_t rowPixels = size_t(extent.width) * 4;
	try {
		pixels->clear();
		// Grows with the rows that really come.
		for (uint32 y = 0; y < extent.height; y++) {
			size_t at = pixels->size();
			pixels->resize(at + rowPixels);
			if (status_t status = _ReadExactly(pixels->data() + at, rowPixels); status != B_OK)
				return status;
			// CheckBitmapHeader made sure rowBytes is at least 4 x width, so this cannot wrap.
			// With width 3 and rowBytes 16, 12 bytes are kept and 4 skipped.
			if (status_t status = _Skip(header.rowBytes - rowPixels); status != B_OK)
				return status;
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	// Data beyond the rows (a larger dataSize) belongs to this frame.
	uint64 rowsBytes = uint64(header.rowBytes) * extent.height;
	return header.dataSize > rowsBytes ? _Skip(header.dataSize - rowsBytes) : B_OK;
}

bool IsKmedStream(BPositionIO* source)
{
	uint8 bytes[8];
	if (source->Seek(0, SEEK_SET) != 0 || source->Read(bytes, sizeof(bytes)) != 8)
		return false;
	source->Seek(0, SEEK_SET);
	// Only a header size of exactly 48 (0x30, big-endian) matches.
	return memcmp(bytes, "kmed\0\0\0\x30", 8) == 0;
}
