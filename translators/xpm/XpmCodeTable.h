// Finds a pixel code of the colour table in O(1): the index of the first
// entry that carries the code, as a scan of the table in order would find it.
// Codes of 1 or 2 characters index a direct table; longer ones (up to 6) a
// hash table sized by the entries actually read.
#ifndef XPM_CODE_TABLE_H
#define XPM_CODE_TABLE_H

#include "XpmMemory.h"

class XpmCodeTable {
public:
	explicit XpmCodeTable(XpmAllocator& allocator) : fKeys(allocator), fIndices(allocator) {}

	// codes holds count codes of cpp (1 to 6) bytes each, none of them NUL.
	// Returns false when memory runs out.
	[[nodiscard]] bool Build(const char* codes, size_t count, size_t cpp);

	// The first entry whose code equals the cpp bytes at text, or -1; text
	// must have cpp readable bytes.
	int32 Find(const char* text) const
	{
		uint64 key = Key(text);
		if (fKeys.Count() == 0)
			return fIndices[key];
		for (size_t slot = Hash(key);; slot = (slot + 1) & fMask) {
			uint64 entry = fKeys[slot];
			if (entry == key)
				return fIndices[slot];
			if (entry == 0)
				return -1;
		}
	}

	// For codes of 1 or 2 characters: the table indexed by the code bytes
	// (the first in the low byte), -1 where no entry has the code; null for
	// longer codes.
	const int32* DirectTable() const
	{
		return fKeys.Count() == 0 ? fIndices.Data() : nullptr;
	}

private:
	// The code bytes, the first in the lowest byte; never 0, as codes hold
	// no NUL.
	uint64 Key(const char* text) const
	{
		uint64 key = 0;
		for (size_t i = 0; i < fCharsPerPixel; i++)
			key |= uint64(uint8(text[i])) << (8 * i);
		return key;
	}

	size_t Hash(uint64 key) const
	{
		return size_t((key * 0x9E3779B97F4A7C15ull) >> 29) & fMask;
	}

	// Hashed codes: fKeys (0 marks a free slot) and fIndices side by side.
	// Direct codes: fKeys empty, fIndices indexed by the key (-1: no entry).
	XpmArray<uint64> fKeys;
	XpmArray<int32> fIndices;
	size_t fMask = 0;
	size_t fCharsPerPixel = 0;
};

#endif
