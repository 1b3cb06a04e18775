#include "BitmapRowReader.h"

#include <algorithm>
#include <new>

#include "Checked.h"

BitmapRowReader::BitmapRowReader(BPositionIO* source, uint32 width, uint32 rowBytes)
	:
	fSource(source)
{
	size_t pixelBytes;
	if (!CheckedMul(size_t(width), size_t(4), &pixelBytes) || pixelBytes > rowBytes)
		return;
	fPixelBytes = pixelBytes;
	fPaddingBytes = rowBytes - pixelBytes;
	fPixels.reset(new (std::nothrow) uint8[fPixelBytes]());
}

status_t BitmapRowReader::ReadRow()
{
	ssize_t got = fSource->Read(fPixels.get(), fPixelBytes);
	if (got < 0)
		return status_t(got);
	if (size_t(got) < fPixelBytes)
		return B_OK;

	uint8 scratch[4096];
	for (size_t left = fPaddingBytes; left > 0;) {
		size_t chunk = std::min(left, sizeof(scratch));
		ssize_t skipped = fSource->Read(scratch, chunk);
		if (skipped < 0)
			return status_t(skipped);
		if (size_t(skipped) < chunk)
			break;
		left -= chunk;
	}
	return B_OK;
}
