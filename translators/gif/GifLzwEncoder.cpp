#include "GifLzwEncoder.h"

#include <cstring>

#include <gif_lib.h>

namespace {

// The next free code at which the table counts as full.
constexpr uint32 kFullTable = 4095;

inline uint32 SlotOf(uint32 key)
{
	return (key * 2654435761u) >> 19;
}

}  // namespace

void GifLzwEncoder::Start(int bitsPerPixel, uint64 pixelCount, WriteFunction write, void* context)
{
	fWrite = write;
	fContext = context;
	fRemaining = pixelCount;
	fFailed = false;
	fCodeSize = bitsPerPixel < 2 ? 2 : uint32(bitsPerPixel);
	fMask = uint8((1u << fCodeSize) - 1);
	fClearCode = 1u << fCodeSize;
	fRunningBits = fCodeSize + 1;
	fRunningCode = fClearCode + 2;
	fMaxCode = 1u << fRunningBits;
	fCurrent = kEmpty;
	fBits = 0;
	fBitCount = 0;
	fBlock[0] = 0;
	_ClearTable();
	_Put(fClearCode);
}

void GifLzwEncoder::_ClearTable()
{
	memset(fTable, 0xFF, sizeof(fTable));
}

bool GifLzwEncoder::_Byte(uint8 byte)
{
	if (fBlock[0] == 255) {
		if (fWrite(fContext, fBlock, 256) != 256) {
			fFailed = true;
			return false;
		}
		fBlock[0] = 0;
	}
	fBlock[++fBlock[0]] = byte;
	return true;
}

bool GifLzwEncoder::_Put(uint32 code)
{
	fBits |= uint64(code) << fBitCount;
	fBitCount += fRunningBits;
	while (fBitCount >= 8) {
		if (!_Byte(uint8(fBits)))
			return false;
		fBits >>= 8;
		fBitCount -= 8;
	}
	if (fRunningCode >= fMaxCode && fRunningBits < 12)
		fMaxCode = 1u << ++fRunningBits;
	return true;
}

bool GifLzwEncoder::_Finish()
{
	if (!_Put(fCurrent) || !_Put(fClearCode + 1))
		return false;
	if (fBitCount > 0) {
		if (!_Byte(uint8(fBits)))
			return false;
		fBits = 0;
		fBitCount = 0;
	}
	if (fBlock[0] > 0) {
		const int length = fBlock[0] + 1;
		if (fWrite(fContext, fBlock, length) != length) {
			fFailed = true;
			return false;
		}
		fBlock[0] = 0;
	}
	const uint8 end = 0;
	if (fWrite(fContext, &end, 1) != 1) {
		fFailed = true;
		return false;
	}
	return true;
}

int GifLzwEncoder::PutPixels(uint8* pixels, size_t count)
{
	if (fFailed)
		return E_GIF_ERR_DISK_IS_FULL;
	if (count > fRemaining)
		return E_GIF_ERR_DATA_TOO_BIG;
	if (count == 0)
		return 0;
	fRemaining -= count;
	if (fMask != 0xFF) {
		for (size_t i = 0; i < count; i++)
			pixels[i] &= fMask;
	}
	size_t i = 0;
	uint32 current = fCurrent;
	if (current == kEmpty)
		current = pixels[i++];
	for (; i < count; i++) {
		const uint32 pixel = pixels[i];
		const uint32 key = (current << 8) | pixel;
		uint32 slot = SlotOf(key);
		uint32 entry;
		while ((entry = fTable[slot]) != kEmpty && (entry >> 12) != key)
			slot = (slot + 1) & (kTableSlots - 1);
		if (entry != kEmpty) {
			current = entry & 0xFFF;
			continue;
		}
		if (!_Put(current))
			return E_GIF_ERR_DISK_IS_FULL;
		current = pixel;
		if (fRunningCode >= kFullTable) {
			if (!_Put(fClearCode))
				return E_GIF_ERR_DISK_IS_FULL;
			fRunningCode = fClearCode + 2;
			fRunningBits = fCodeSize + 1;
			fMaxCode = 1u << fRunningBits;
			_ClearTable();
		} else {
			fTable[slot] = (key << 12) | fRunningCode++;
		}
	}
	fCurrent = current;
	if (fRemaining == 0 && !_Finish())
		return E_GIF_ERR_DISK_IS_FULL;
	return 0;
}
