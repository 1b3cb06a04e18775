#include "GifLzwSize.h"

#include <cstring>

namespace {

constexpr uint32 kMaxCodes = 4096;

}  // namespace

int LzwMinCodeSize(int colorCount)
{
	int bits = 2;
	while ((1 << bits) < colorCount)
		bits++;
	return bits;
}

LzwSizer::LzwSizer()
{
	memset(fStamps, 0, sizeof(fStamps));
}

void LzwSizer::_Clear()
{
	// A slot is in use when its stamp is the generation; on the wrap every
	// stamp is wiped once.
	if (++fGeneration == 0) {
		memset(fStamps, 0, sizeof(fStamps));
		fGeneration = 1;
	}
}

size_t LzwSizer::CodeBits(const uint8* indices, size_t count, int minCodeSize)
{
	if (count == 0)
		return 0;
	const uint32 clearCode = 1u << minCodeSize;
	const uint32 firstFree = clearCode + 2;
	uint32 nextCode = firstFree;
	int codeBits = minCodeSize + 1;
	size_t bits = size_t(codeBits);  // the opening clear code
	_Clear();

	uint32 prefix = indices[0];
	for (size_t i = 1; i < count; i++) {
		const uint32 key = (prefix << 8) | indices[i];
		uint32 slot = (key * 2654435761u) >> 19;
		bool found = false;
		while (fStamps[slot] == fGeneration) {
			if (fKeys[slot] == key) {
				found = true;
				break;
			}
			slot = (slot + 1) & (kSlots - 1);
		}
		if (found) {
			prefix = fCodes[slot];
			continue;
		}
		bits += size_t(codeBits);
		if (nextCode < kMaxCodes) {
			fStamps[slot] = fGeneration;
			fKeys[slot] = key;
			fCodes[slot] = uint16(nextCode);
			if (nextCode == (1u << codeBits) && codeBits < 12)
				codeBits++;
			nextCode++;
		} else {
			// Table full: a clear code, and the dictionary starts again.
			bits += size_t(codeBits);
			_Clear();
			nextCode = firstFree;
			codeBits = minCodeSize + 1;
		}
		prefix = indices[i];
	}
	// The last code and the end code.
	return bits + 2 * size_t(codeBits);
}
