#include "XpmCodeTable.h"

#include <algorithm>

namespace {

struct KeyedEntry {
	uint64 key;
	int32 index;
};

}  // namespace

bool XpmCodeTable::Build(const char* codes, size_t count, size_t cpp)
{
	fCharsPerPixel = cpp;
	if (cpp <= 2) {
		fSorted = false;
		fKeys.Release();
		if (!fIndices.Allocate(size_t(1) << (8 * cpp)))
			return false;
		memset(fIndices.Data(), 0xFF, fIndices.Count() * sizeof(int32));
		// Walking backwards lets the earliest entry of a code have the last word.
		for (size_t i = count; i-- > 0;)
			fIndices[Key(codes + i * cpp)] = int32(i);
		return true;
	}

	fSorted = true;
	XpmArray<KeyedEntry> entries(fAllocator);
	if (!entries.Allocate(count))
		return false;
	for (size_t i = 0; i < count; i++)
		entries[i] = KeyedEntry{Key(codes + i * cpp), int32(i)};
	// By code, and among equal codes by entry, so the first entry of each
	// code comes first and is the one kept.
	std::sort(entries.Data(), entries.Data() + count, [](const KeyedEntry& a, const KeyedEntry& b) {
		return a.key < b.key || (a.key == b.key && a.index < b.index);
	});
	size_t distinct = 0;
	for (size_t i = 0; i < count; i++) {
		if (distinct == 0 || entries[distinct - 1].key != entries[i].key)
			entries[distinct++] = entries[i];
	}
	if (!fKeys.Allocate(distinct) || !fIndices.Allocate(distinct))
		return false;
	for (size_t i = 0; i < distinct; i++) {
		fKeys[i] = entries[i].key;
		fIndices[i] = entries[i].index;
	}
	return true;
}
