/*
 * Turns LZW codes into a GIF image's sub-blocks. A coder begins with _StartCodes, has its pixels
 * admitted, puts codes and drains them through _WriteBlocks, and ends with _FinishCodes. A failed
 * write is remembered, so later pixels are refused until the next start.
 */
#include "GifCodeWriter.h"

#include <cstring>
#include <initializer_list>

#include <gif_lib.h>

void GifCodeWriter::_StartCodes(int bitsPerPixel, uint64 pixelCount, WriteFunction write,
	void* context)
{
	fWrite = write;
	fContext = context;
	fRemaining = pixelCount;
	fFailed = false;
	// At least 2, even for a two-colour table: then clear is 4, end 5, the first free code 6 and
	// the first width 3 bits.
	fCodeSize = bitsPerPixel < 2 ? 2 : uint32(bitsPerPixel);
	fMask = uint8((1u << fCodeSize) - 1);
	fClearCode = 1u << fCodeSize;
	fRunningBits = fCodeSize + 1;
	fRunningCode = fClearCode + 2;
	fMaxCode = 1u << fRunningBits;
	fBits = fClearCode;
	fBitCount = fRunningBits;
	fPendingCount = 0;
}

bool GifCodeWriter::_AdmitPixels(size_t count, int* status)
{
	*status = 0;
	if (fFailed)
		*status = E_GIF_ERR_DISK_IS_FULL;
	else if (count > fRemaining)
		*status = E_GIF_ERR_DATA_TOO_BIG;
	if (*status != 0 || count == 0)
		return false;
	fRemaining -= count;
	return true;
}

bool GifCodeWriter::_Write(const uint8* buffer, int length)
{
	if (fWrite(fContext, buffer, length) != length) {
		fFailed = true;
		return false;
	}
	return true;
}

bool GifCodeWriter::_WriteBlocks(bool all)
{
	uint32 start = 0;
	uint8 block[kBlockData + 1];
	// Strictly more: 255 waiting bytes stay, 256 send one block and leave 1.
	while (fPendingCount - start > kBlockData || (all && fPendingCount > start)) {
		uint32 length = fPendingCount - start > kBlockData ? kBlockData : fPendingCount - start;
		block[0] = uint8(length);
		memcpy(block + 1, fPending + start, length);
		if (!_Write(block, int(length) + 1))
			return false;
		start += length;
	}
	fPendingCount -= start;
	memmove(fPending, fPending + start, fPendingCount);
	return true;
}

bool GifCodeWriter::_FinishCodes(uint32 lastCode)
{
	for (uint32 code : {lastCode, fClearCode + 1})
		_PutCode(code);
	// _PutCode leaves fewer than 8 bits, so one byte holds the rest.
	if (fBitCount > 0) {
		fPending[fPendingCount++] = uint8(fBits);
		fBits = 0;
		fBitCount = 0;
	}
	if (!_WriteBlocks(true))
		return false;
	const uint8 end = 0;
	return _Write(&end, 1);
}
