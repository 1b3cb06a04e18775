#include "GifLzwSize.h"

#include <cstring>

namespace {

constexpr uint32 kMaxCodes = 4096;
constexpr uint32 kHashSlots = 8192;   // a power of two, twice the codes

}  // namespace

int LzwMinCodeSize(int colorCount)
{
	int bits = 2;
	while ((1 << bits) < colorCount)
		bits++;
	return bits;
}

size_t LzwCodeBits(const uint8* indices, size_t count, int minCodeSize)
{
	if (count == 0)
		return 0;
	// The dictionary: (prefix code, next index) -> code, open-addressed.
	static thread_local uint32 keys[kHashSlots];
	static thread_local uint16 codes[kHashSlots];
	const uint32 clearCode = 1u << minCodeSize;
	const uint32 firstFree = clearCode + 2;
	uint32 nextCode = firstFree;
	int codeBits = minCodeSize + 1;
	size_t bits = size_t(codeBits);   // the opening clear code
	memset(keys, 0xFF, sizeof(keys));

	uint32 prefix = indices[0];
	for (size_t i = 1; i < count; i++) {
		const uint32 key = (prefix << 8) | indices[i];
		uint32 slot = (key * 2654435761u) & (kHashSlots - 1);
		bool found = false;
		while (keys[slot] != UINT32_MAX) {
			if (keys[slot] == key) {
				found = true;
				break;
			}
			slot = (slot + 1) & (kHashSlots - 1);
		}
		if (found) {
			prefix = codes[slot];
			continue;
		}
		bits += size_t(codeBits);
		if (nextCode < kMaxCodes) {
			keys[slot] = key;
			codes[slot] = uint16(nextCode);
			if (nextCode == (1u << codeBits) && codeBits < 12)
				codeBits++;
			nextCode++;
		} else {
			// Table full: a clear code, and the dictionary starts again.
			bits += size_t(codeBits);
			memset(keys, 0xFF, sizeof(keys));
			nextCode = firstFree;
			codeBits = minCodeSize + 1;
		}
		prefix = indices[i];
	}
	// The last code and the end code.
	return bits + 2 * size_t(codeBits);
}
