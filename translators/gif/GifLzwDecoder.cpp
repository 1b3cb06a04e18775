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

bool GifLzwDecoder::_SkipBlocks()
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

inline bool GifLzwDecoder::_Fill(uint64& bits, uint32& bitCount, uint32 width)
{
	if (fBlockSize - fBlockPosition >= 8) {
		// Whole bytes of the block, as many as the buffer holds.
		uint64 word;
		memcpy(&word, fBlock + fBlockPosition, 8);
		bits |= word << bitCount;
		const uint32 taken = (63 - bitCount) >> 3;
		fBlockPosition += taken;
		bitCount += taken * 8;
		bits &= (uint64(1) << bitCount) - 1;
		return true;
	}
	while (bitCount < width) {
		if (fBlockPosition == fBlockSize && !_NextBlock())
			return false;
		bits |= uint64(fBlock[fBlockPosition++]) << bitCount;
		bitCount += 8;
	}
	return true;
}

// The decoding loops keep the coder's state in locals, and take the common
// code (a colour or a code of the table, after the first code that follows a
// clear code, the table not full) on one test: code <= accept, which is -1
// while such a code would be an anomaly, and not the clear or end code.
struct GifLzwDecoder::Loop {
	uint64 bits;
	uint32 bitCount;
	uint32 width;
	uint32 mask;
	uint32 limit;  // the next free code at which codes grow a bit
	uint32 nextFree;
	uint32 previous;
	int32 accept;

	explicit Loop(const GifLzwDecoder& decoder) :
		bits(decoder.fBits),
		bitCount(decoder.fBitCount),
		width(decoder.fWidth),
		mask((1u << width) - 1),
		limit(1u << width),
		nextFree(decoder.fNextFree),
		previous(decoder.fPrevious),
		accept(previous == kNone || nextFree >= kMaxCodes ? -1 : int32(nextFree))
	{
	}

	void Save(GifLzwDecoder& decoder) const
	{
		decoder.fBits = bits;
		decoder.fBitCount = bitCount;
		decoder.fWidth = width;
		decoder.fNextFree = nextFree;
		decoder.fPrevious = previous;
	}

	void Clear(const GifLzwDecoder& decoder)
	{
		width = decoder.fCodeSize + 1;
		mask = (1u << width) - 1;
		limit = 1u << width;
		nextFree = decoder.fClearCode + 2;
		previous = kNone;
		accept = -1;
	}

	// After a code of the table went in.
	void Added()
	{
		nextFree++;
		accept = int32(nextFree);
		if (nextFree == limit) {
			if (width < kMaxCodeBits) {
				width++;
				mask = (1u << width) - 1;
				limit <<= 1;
			} else {
				accept = -1;  // the table is full
			}
		}
	}
};

// The codes that are not the common one: a clear code (the loop goes on
// with the next code), the first code after a clear code or at the start,
// which must be a colour, and a code of a full table, which adds none (both
// spelled and nothing added); anything else is an anomaly.
enum class GifLzwDecoder::Uncommon { kNext, kSpell, kAnomaly };

inline GifLzwDecoder::Uncommon GifLzwDecoder::_Uncommon(Loop& loop, uint32 code)
{
	if (code == fClearCode) {
		loop.Clear(*this);
		return Uncommon::kNext;
	}
	if (code == fClearCode + 1)
		return Uncommon::kAnomaly;
	if (loop.previous == kNone) {
		if (code > fClearCode)
			return Uncommon::kAnomaly;
		loop.previous = code;
		loop.accept = int32(loop.nextFree);
		return Uncommon::kSpell;
	}
	if (loop.nextFree < kMaxCodes)
		return Uncommon::kAnomaly;  // a code beyond the table
	loop.previous = code;
	return Uncommon::kSpell;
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

	// The code's string at out, or as much as the row has room for, the rest
	// kept for the next row.
	auto spell = [&](uint32 code) {
		const uint32 length = fLength[code];
		const uint32 room = uint32(end - out);
		if (length <= room) [[likely]] {
			_Spell(code, out, length);
			out += length;
		} else {
			_Spell(code, fLeft, length);
			memcpy(out, fLeft, room);
			fLeftStart = room;
			fLeftEnd = length;
			out = end;
		}
	};
	Loop loop(*this);
	const uint32 clearCode = fClearCode;
	while (out < end) {
		if (loop.bitCount < loop.width && !_Fill(loop.bits, loop.bitCount, loop.width))
			return false;
		const uint32 code = uint32(loop.bits) & loop.mask;
		loop.bits >>= loop.width;
		loop.bitCount -= loop.width;

		if (int32(code) > loop.accept || code - clearCode <= 1) [[unlikely]] {
			const Uncommon kind = _Uncommon(loop, code);
			if (kind == Uncommon::kAnomaly) {
				fFailed = true;
				return false;
			}
			if (kind == Uncommon::kSpell)
				spell(code);
			continue;
		}

		// The new code: the previous string and the first byte of this one
		// (of the previous, when this is the new code itself).
		const uint32 previous = loop.previous;
		const uint32 nextFree = loop.nextFree;
		const uint32 before = fLength[previous];
		const uint8 byte = code == nextFree ? fFirst[previous] : fFirst[code];
		if ((before & 7) != 0) {
			fTail[nextFree] = fTail[previous] | (uint64(byte) << (8 * (before & 7)));
			fHead[nextFree] = fHead[previous];
		} else {
			fTail[nextFree] = byte;
			fHead[nextFree] = uint16(previous);
		}
		fLength[nextFree] = uint16(before + 1);
		fFirst[nextFree] = fFirst[previous];
		loop.Added();
		loop.previous = code;
		spell(code);
	}
	loop.Save(*this);

	fRemaining -= count;
	if (fRemaining > 0)
		return true;
	// Pixels past the image's last are giflib's to judge.
	if (fLeftStart < fLeftEnd) {
		fFailed = true;
		return false;
	}
	return _SkipBlocks();
}

bool GifLzwDecoder::SkipRest()
{
	if (fFailed)
		return false;
	// Nothing is decoded after the skip, so only the lengths are kept: the
	// decoder is spent whatever comes.
	fFailed = true;
	uint64 left = fRemaining;
	const uint32 leftover = fLeftEnd - fLeftStart;
	if (leftover > left)
		return false;
	left -= leftover;
	fLeftStart = fLeftEnd;

	Loop loop(*this);
	const uint32 clearCode = fClearCode;
	while (left > 0) {
		if (loop.bitCount < loop.width && !_Fill(loop.bits, loop.bitCount, loop.width))
			return false;
		const uint32 code = uint32(loop.bits) & loop.mask;
		loop.bits >>= loop.width;
		loop.bitCount -= loop.width;

		if (int32(code) > loop.accept || code - clearCode <= 1) [[unlikely]] {
			const Uncommon kind = _Uncommon(loop, code);
			if (kind == Uncommon::kAnomaly)
				return false;
			if (kind == Uncommon::kSpell) {
				if (fLength[code] > left)
					return false;
				left -= fLength[code];
			}
			continue;
		}
		fLength[loop.nextFree] = uint16(fLength[loop.previous] + 1);
		loop.Added();
		loop.previous = code;
		const uint32 length = fLength[code];
		if (length > left)
			return false;
		left -= length;
	}
	fRemaining = 0;
	return _SkipBlocks();
}
