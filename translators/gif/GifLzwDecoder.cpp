#include "GifLzwDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16 kNone = 0xFFFF;
constexpr uint32 kMaxCodes = 4096;
constexpr uint32 kMaxCodeBits = 12;

}  // namespace

void GifLzwDecoder::Start(int codeSize, uint64 pixelCount, ReadFunction read, void* context)
{
	fRead = read;
	fContext = context;
	fRemaining = pixelCount;
	fFailed = !Takes(codeSize) || pixelCount == 0;
	fCodeSize = uint32(codeSize);
	fClearCode = 1u << fCodeSize;
	fWidth = fCodeSize + 1;
	fNextFree = fClearCode + 2;
	fPrevious = kNone;
	fStarted = false;
	fBits = 0;
	fBitCount = 0;
	fBlockSize = 0;
	fBlockPosition = 0;
	fLeftStart = 0;
	fLeftEnd = 0;
	for (uint32 code = 0; code < fClearCode; code++) {
		fTail[code] = code;
		fHead[code] = kNone;
		fLength[code] = 1;
		fFirst[code] = uint8(code);
	}
}

bool GifLzwDecoder::_Read(uint8* buffer, int length)
{
	if (fRead(fContext, buffer, length) != length) {
		fFailed = true;
		return false;
	}
	return true;
}

bool GifLzwDecoder::_NextBlock()
{
	uint8 count = 0;
	if (!_Read(&count, 1))
		return false;
	// The empty block before the last pixel: the data ends too soon.
	if (count == 0) {
		fFailed = true;
		return false;
	}
	if (!_Read(fBlock, count))
		return false;
	fBlockSize = count;
	fBlockPosition = 0;
	return true;
}

bool GifLzwDecoder::_SkipRest()
{
	for (;;) {
		uint8 count = 0;
		if (!_Read(&count, 1))
			return false;
		if (count == 0)
			return true;
		if (!_Read(fBlock, count))
			return false;
	}
}

void GifLzwDecoder::_Spell(uint32 code, uint8* out, uint32 length) const
{
	uint8* p = out + ((length - 1) & ~7u);
	memcpy(p, &fTail[code], 8);
	code = fHead[code];
	while (p > out) {
		p -= 8;
		memcpy(p, &fTail[code], 8);
		code = fHead[code];
	}
}

bool GifLzwDecoder::DecodeRow(uint8* row, uint32 count)
{
	if (fFailed || count > fRemaining) {
		fFailed = true;
		return false;
	}
	uint8* out = row;
	uint8* const end = row + count;
	if (fLeftStart < fLeftEnd) {
		const uint32 taken = std::min(fLeftEnd - fLeftStart, count);
		memcpy(out, fLeft + fLeftStart, taken);
		fLeftStart += taken;
		out += taken;
	}

	// The coder's state in locals for the loop.
	uint64 bits = fBits;
	uint32 bitCount = fBitCount;
	uint32 width = fWidth;
	uint32 nextFree = fNextFree;
	uint32 previous = fPrevious;
	const uint32 clearCode = fClearCode;
	auto fail = [&] {
		fFailed = true;
		return false;
	};
	while (out < end) {
		if (bitCount < width) {
			if (fBlockSize - fBlockPosition >= 8) {
				// Whole bytes of the block, as many as the buffer holds.
				uint64 word;
				memcpy(&word, fBlock + fBlockPosition, 8);
				bits |= word << bitCount;
				const uint32 taken = (63 - bitCount) >> 3;
				fBlockPosition += taken;
				bitCount += taken * 8;
				if (bitCount < 64)
					bits &= (uint64(1) << bitCount) - 1;
			} else {
				while (bitCount < width) {
					if (fBlockPosition == fBlockSize && !_NextBlock())
						return false;
					bits |= uint64(fBlock[fBlockPosition++]) << bitCount;
					bitCount += 8;
				}
			}
		}
		const uint32 code = uint32(bits) & ((1u << width) - 1);
		bits >>= width;
		bitCount -= width;

		if (code >= clearCode) {
			if (code == clearCode) {
				width = fCodeSize + 1;
				nextFree = clearCode + 2;
				previous = kNone;
				fStarted = true;
				continue;
			}
			if (code == clearCode + 1)
				return fail();
		}
		if (!fStarted)
			return fail();
		if (previous == kNone) {
			// The first code after a clear code: a colour.
			if (code > clearCode)
				return fail();
			*out++ = uint8(code);
			previous = code;
			continue;
		}
		if (nextFree >= kMaxCodes || code > nextFree)
			return fail();

		// The new code: the previous string and the first byte of this one
		// (of the previous, when this is the new code itself).
		const uint32 before = fLength[previous];
		const uint8 byte = code == nextFree ? fFirst[previous] : fFirst[code];
		const uint32 tailBytes = ((before - 1) & 7) + 1;
		if (tailBytes < 8) {
			fTail[nextFree] = fTail[previous] | (uint64(byte) << (8 * tailBytes));
			fHead[nextFree] = fHead[previous];
		} else {
			fTail[nextFree] = byte;
			fHead[nextFree] = uint16(previous);
		}
		fLength[nextFree] = uint16(before + 1);
		fFirst[nextFree] = fFirst[previous];
		nextFree++;
		if (nextFree == (1u << width) && width < kMaxCodeBits)
			width++;
		previous = code;

		const uint32 length = fLength[code];
		const uint32 room = uint32(end - out);
		if (length <= room) {
			_Spell(code, out, length);
			out += length;
		} else {
			_Spell(code, fLeft, length);
			memcpy(out, fLeft, room);
			fLeftStart = room;
			fLeftEnd = length;
			out = end;
		}
	}
	fBits = bits;
	fBitCount = bitCount;
	fWidth = width;
	fNextFree = nextFree;
	fPrevious = previous;

	fRemaining -= count;
	if (fRemaining > 0)
		return true;
	// Pixels past the image's last are giflib's to judge.
	if (fLeftStart < fLeftEnd)
		return fail();
	return _SkipRest();
}
