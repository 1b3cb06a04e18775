// Finds a pixel code of the colour table: the index of the first entry that
// carries the code, as a scan of the table in order would find it. Codes of
// 1 or 2 characters index a direct table (one step); longer ones (up to 6)
// are looked up by binary search in the codes sorted once, so a lookup takes
// at most ceil(log2(entries)) + 1 comparisons whatever codes a file chooses:
// there is no hash for a crafted table to flood.
#ifndef XPM_CODE_TABLE_H
#define XPM_CODE_TABLE_H

#include "XpmMemory.h"

class XpmCodeTable {
public:
	explicit XpmCodeTable(XpmAllocator& allocator) :
		fAllocator(allocator),
		fKeys(allocator),
		fIndices(allocator)
	{
	}

	// codes holds count codes of cpp (1 to 6) bytes each, none of them NUL.
	// Returns false when memory runs out.
	[[nodiscard]] bool Build(const char* codes, size_t count, size_t cpp);

	// The first entry whose code equals the cpp bytes at text, or -1; text
	// must have cpp readable bytes. When comparisons is given, the number of
	// key comparisons made is added to it (for tests of the bound).
	int32 Find(const char* text, size_t* comparisons = nullptr) const
	{
		uint64 key = Key(text);
		if (!fSorted) {
			if (comparisons != nullptr)
				++*comparisons;
			return fIndices[key];
		}
		// The last position whose key is not above key; keys are distinct.
		const uint64* keys = fKeys.Data();
		size_t base = 0;
		size_t length = fKeys.Count();
		if (length == 0)
			return -1;
		while (length > 1) {
			size_t half = length / 2;
			if (keys[base + half] <= key)
				base += half;
			length -= half;
			if (comparisons != nullptr)
				++*comparisons;
		}
		if (comparisons != nullptr)
			++*comparisons;
		return keys[base] == key ? fIndices[base] : -1;
	}

	// For codes of 1 or 2 characters: the table indexed by the code bytes
	// (the first in the low byte), -1 where no entry has the code; null for
	// longer codes.
	const int32* DirectTable() const { return fSorted ? nullptr : fIndices.Data(); }

private:
	// The code bytes, the first in the lowest byte.
	uint64 Key(const char* text) const
	{
		uint64 key = 0;
		for (size_t i = 0; i < fCharsPerPixel; i++)
			key |= uint64(uint8(text[i])) << (8 * i);
		return key;
	}

	XpmAllocator& fAllocator;
	// Sorted codes: fKeys ascending and distinct, fIndices[i] the first entry
	// with code fKeys[i]. Direct codes: fKeys empty, fIndices indexed by the
	// key (-1: no entry).
	XpmArray<uint64> fKeys;
	XpmArray<int32> fIndices;
	bool fSorted = false;
	size_t fCharsPerPixel = 0;
};

#endif
