#include "XpmValueTable.h"

#include <algorithm>

bool XpmValueTable::Rehash(size_t slots)
{
	// Positions are kept in 32 bits.
	if (slots > (size_t(1) << 31))
		return false;
	XpmArray<uint64> old(fAllocator);
	old.Swap(fSlots);
	if (!fSlots.Allocate(slots, true)) {
		fSlots.Swap(old);
		return false;
	}
	for (size_t i = 0; i < old.Count(); i++) {
		if (old[i] != 0)
			fSlots[Probe(uint32(old[i]))] = old[i];
	}
	return true;
}

bool XpmValueTable::Sort()
{
	if (!fSorted.Allocate(fCount))
		return false;
	size_t next = 0;
	for (size_t i = 0; i < fSlots.Count(); i++) {
		if (fSlots[i] != 0)
			fSorted[next++] = uint32(fSlots[i]);
	}
	std::sort(fSorted.Data(), fSorted.Data() + fCount);
	for (size_t i = 0; i < fCount; i++)
		fSlots[Probe(fSorted[i])] = Entry(fSorted[i], i);
	return true;
}
