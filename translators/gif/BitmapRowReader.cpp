/*
 * Splits each stream row into pixel bytes, kept in a slot, and padding, which is discarded. The
 * constructor works out both sizes once, and ReadRow relies on them to stay aligned with the rows.
 */
#include "BitmapRowReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Checked.h"

BitmapRowReader::BitmapRowReader(BPositionIO* source, uint32 width, uint32 rowBytes, uint32 slots) :
	fSource(source)
{
	size_t pixelBytes;
	size_t total;
	// Returning early leaves fPixels null, which InitCheck reports as B_NO_MEMORY.
	if (!CheckedMul(size_t(width), size_t(4), &pixelBytes) || pixelBytes > rowBytes
		|| !CheckedMul(pixelBytes, size_t(slots), &total))
		return;
	fPixelBytes = pixelBytes;
	fPaddingBytes = rowBytes - pixelBytes;
	fPixels.reset(new (std::nothrow) uint8[total]());
}

status_t BitmapRowReader::ReadRow(uint32 slot)
{
	uint8* row = Pixels(slot);
	ssize_t got = fSource->Read(row, fPixelBytes);
	if (got < 0)
		return status_t(got);
	fLastEmpty = got == 0;
	uint32 last = fLastSlot;
	fLastSlot = slot;
	if (size_t(got) < fPixelBytes) {
		if (slot != last)
			memcpy(row + got, Pixels(last) + got, fPixelBytes - size_t(got));
		return B_OK;
	}

	uint8 scratch[4096];
	for (size_t left = fPaddingBytes; left > 0;) {
		size_t chunk = std::min(left, sizeof(scratch));
		ssize_t skipped = fSource->Read(scratch, chunk);
		if (skipped < 0)
			return status_t(skipped);
		// Padding cut short still leaves a complete pixel row, so the result is B_OK.
		if (size_t(skipped) < chunk)
			break;
		left -= chunk;
	}
	return B_OK;
}
