#include "LeftPixelChooser.h"

#include <cstring>

namespace {

// The next free code at which the coder starts its table again
// (GifLzwEncoder.h).
constexpr uint32 kFullTable = 4095;

}  // namespace

LeftPixelChooser::LeftPixelChooser()
{
	memset(fStamps, 0, sizeof(fStamps));
}

void LeftPixelChooser::_Clear()
{
	if (++fGeneration == 0) {
		memset(fStamps, 0, sizeof(fStamps));
		fGeneration = 1;
	}
}

uint32 LeftPixelChooser::_Find(uint32 prefix, uint32 pixel, uint32* slot) const
{
	const uint32 key = (prefix << 8) | pixel;
	uint32 at = (key * 2654435761u) >> 19;
	while (fStamps[at] == fGeneration) {
		if (fKeys[at] == key)
			return fCodes[at];
		at = (at + 1) & (kSlots - 1);
	}
	*slot = at;
	return 0;
}

void LeftPixelChooser::Choose(uint8* indices, const uint8* mayLeave, size_t count, int codeSize,
	uint8 transparent)
{
	if (count == 0)
		return;
	const uint32 firstFree = (1u << codeSize) + 2;
	uint32 nextCode = firstFree;
	_Clear();
	// The value a pixel that starts a string takes: transparent when the
	// pixel after it may be too.
	auto start = [&](size_t i) {
		if (mayLeave[i] && i + 1 < count && (mayLeave[i + 1] || indices[i + 1] == transparent))
			indices[i] = transparent;
		return uint32(indices[i]);
	};
	uint32 prefix = start(0);
	for (size_t i = 1; i < count; i++) {
		uint32 slot = 0;
		uint32 code = _Find(prefix, indices[i], &slot);
		if (mayLeave[i]) {
			uint32 otherSlot = 0;
			uint32 other = _Find(prefix, transparent, &otherSlot);
			if (other > code) {
				code = other;
				indices[i] = transparent;
			}
			if (code == 0) {
				// Neither extends the string: the new one starts here, and
				// its entry is the one of the value it starts with.
				uint32 value = start(i);
				if (value == transparent)
					slot = otherSlot;
			}
		}
		if (code != 0) {
			prefix = code;
			continue;
		}
		if (nextCode < kFullTable) {
			fStamps[slot] = fGeneration;
			fKeys[slot] = (prefix << 8) | indices[i];
			fCodes[slot] = uint16(nextCode++);
		} else {
			_Clear();
			nextCode = firstFree;
		}
		prefix = indices[i];
	}
}
