#include "GifLzwEncoder.h"

#include <cstring>

#include <gif_lib.h>

namespace {

// The next free code at which the table counts as full.
constexpr uint32 kFullTable = 4095;

// The table works on codes in another order: a code c is held as
// (c * kScramble) mod 4096, a one-to-one map undone by kUnscramble, so that
// the slot of (prefix, pixel) is the held prefix with the pixel's own bits
// laid over it. The loop following the codes of a run of pixels then takes
// the next slot from an entry with one instruction; the codes of one pixel
// still land apart.
constexpr uint32 kScramble = 2531;
constexpr uint32 kUnscramble = 971;  // kScramble * kUnscramble = 1 mod 4096
static_assert((kScramble * kUnscramble) % 4096 == 1);

inline uint32 Held(uint32 code)
{
	return (code * kScramble) & 0xFFF;
}

inline uint32 CodeOf(uint32 held)
{
	return (held * kUnscramble) & 0xFFF;
}

inline uint32 PixelBits(uint32 pixel, uint32 shift)
{
	return (pixel * 2654435761u) >> shift;
}

}  // namespace

void GifLzwEncoder::Start(int bitsPerPixel, uint64 pixelCount, WriteFunction write, void* context,
	ClearPolicy policy)
{
	fPolicy = policy;
	fPixelsDone = 0;
	fBitsOut = 0;
	fFrozen = false;
	fSegmentPixel = 0;
	fSegmentBits = 0;
	_StartCodes(bitsPerPixel, pixelCount, write, context);
	fCurrent = kEmpty;
	_ClearTable();
}

void GifLzwEncoder::_ClearTable()
{
	memset(fTable, 0xFF, sizeof(fTable));
}

bool GifLzwEncoder::_TimeToClear(uint64 pixel, uint64 bits)
{
	if (!fFrozen) {
		fFrozen = true;
		fFillPixels = pixel - fSegmentPixel;
		fFillBits = bits - fSegmentBits;
		fWindowPixel = pixel;
		fWindowBits = bits;
		return false;
	}
	const uint64 pixels = pixel - fWindowPixel;
	if (pixels < kPayWindow)
		return false;
	// The window's bits a pixel against the filling stretch's.
	if ((bits - fWindowBits) * fFillPixels > fFillBits * pixels) {
		fFrozen = false;
		fSegmentPixel = pixel;
		fSegmentBits = bits;
		return true;
	}
	fWindowPixel = pixel;
	fWindowBits = bits;
	return false;
}

int GifLzwEncoder::PutPixels(uint8* pixels, size_t count)
{
	if (int status; !_AdmitPixels(count, &status))
		return status;
	if (fMask != 0xFF) {
		for (size_t i = 0; i < count; i++)
			pixels[i] &= fMask;
	}

	// The coder's state in locals for the loop.
	uint32* const table = fTable;
	uint8* const pending = fPending;
	uint32 pendingCount = fPendingCount;
	uint64 bits = fBits;
	uint32 bitCount = fBitCount;
	uint32 runningBits = fRunningBits;
	uint32 runningCode = fRunningCode;
	uint32 maxCode = fMaxCode;
	uint64 bitsOut = fBitsOut;
	auto put = [&](uint32 code) {
		bitsOut += runningBits;
		bits |= uint64(code) << bitCount;
		bitCount += runningBits;
		if (bitCount >= 32) {
			const uint32 word = uint32(bits);
			memcpy(pending + pendingCount, &word, 4);  // little-endian order
			pendingCount += 4;
			bits >>= 32;
			bitCount -= 32;
		}
		if (runningCode >= maxCode && runningBits < 12)
			maxCode = 1u << ++runningBits;
	};
	auto save = [&] {
		fPendingCount = pendingCount;
		fBits = bits;
		fBitCount = bitCount;
		fRunningBits = runningBits;
		fRunningCode = runningCode;
		fMaxCode = maxCode;
		fBitsOut = bitsOut;
	};

	// current is the held form of the code (Held).
	size_t i = 0;
	uint32 current = fCurrent;
	if (current == kEmpty)
		current = Held(pixels[i++]);
	for (; i < count; i++) {
		const uint32 pixel = pixels[i];
		const uint32 key = (current << 8) | pixel;
		uint32 slot = current ^ PixelBits(pixel, kSlotShift);
		uint32 entry = table[slot];
		while ((entry >> 12) != key && entry != kEmpty) {
			slot = (slot + 1) & (kTableSlots - 1);
			entry = table[slot];
		}
		if (entry != kEmpty) {
			current = entry & 0xFFF;
			continue;
		}
		put(CodeOf(current));
		current = Held(pixel);
		if (runningCode < kFullTable) {
			table[slot] = (key << 12) | Held(runningCode++);
		} else if (fPolicy == ClearPolicy::kWhenFull || _TimeToClear(fPixelsDone + i, bitsOut)) {
			put(fClearCode);
			runningCode = fClearCode + 2;
			runningBits = fCodeSize + 1;
			maxCode = 1u << runningBits;
			_ClearTable();
		}
		if (pendingCount >= kPendingFlush) {
			save();
			if (!_WriteBlocks())
				return E_GIF_ERR_DISK_IS_FULL;
			pendingCount = fPendingCount;
		}
	}
	fCurrent = current;
	save();
	fPixelsDone += count;
	_TakeBytes();
	if (fRemaining == 0)
		return _FinishCodes(CodeOf(fCurrent)) ? 0 : E_GIF_ERR_DISK_IS_FULL;
	return _WriteBlocks() ? 0 : E_GIF_ERR_DISK_IS_FULL;
}
