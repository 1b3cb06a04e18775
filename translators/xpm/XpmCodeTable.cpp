#include "XpmCodeTable.h"

bool XpmCodeTable::Build(const char* codes, size_t count, size_t cpp)
{
	fCharsPerPixel = cpp;
	if (cpp <= 2) {
		fKeys.Release();
		if (!fIndices.Allocate(size_t(1) << (8 * cpp)))
			return false;
		memset(fIndices.Data(), 0xFF, fIndices.Count() * sizeof(int32));
		// Walking backwards lets the earliest entry of a code have the last word.
		for (size_t i = count; i-- > 0;)
			fIndices[Key(codes + i * cpp)] = int32(i);
		return true;
	}

	// At most half full, so that a probe ends soon at a free slot.
	size_t slots = 16;
	while (slots / 2 < count) {
		if (!CheckedMul<size_t>(slots, 2, &slots))
			return false;
	}
	if (!fKeys.Allocate(slots, true) || !fIndices.Allocate(slots))
		return false;
	fMask = slots - 1;
	for (size_t i = 0; i < count; i++) {
		uint64 key = Key(codes + i * cpp);
		size_t slot = Hash(key);
		while (fKeys[slot] != 0 && fKeys[slot] != key)
			slot = (slot + 1) & fMask;
		if (fKeys[slot] == 0) {   // an earlier entry with this code keeps it
			fKeys[slot] = key;
			fIndices[slot] = int32(i);
		}
	}
	return true;
}
