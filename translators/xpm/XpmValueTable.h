// The distinct pixel values of an image, for the writer: collected through a
// hash table in O(1) per pixel, then sorted once, after which each value
// finds its position in the sorted list in O(1).
//
// The hash is seeded per table from the system's random source (a random odd
// multiplier, the slot taken from the product's top bits), so a bitmap whose
// pixel values were chosen to crowd one stretch of the table, which would
// make collecting quadratic, cannot be prepared in advance.
#ifndef XPM_VALUE_TABLE_H
#define XPM_VALUE_TABLE_H

#include "XpmMemory.h"

class XpmValueTable {
public:
	explicit XpmValueTable(XpmAllocator& allocator);

	// Adds value unless it is there. Returns false when memory runs out.
	[[nodiscard]] bool Add(uint32 value)
	{
		if (fHasLast && value == fLast)
			return true;
		fLast = value;
		fHasLast = true;
		if (fSlots.Count() == 0 && !Rehash(kInitialSlots))
			return false;
		size_t slot = Probe(value);
		if (fSlots[slot] != 0)
			return true;
		fSlots[slot] = Entry(value, 0);
		fCount++;
		if (fCount * 2 > fSlots.Count())
			return Rehash(fSlots.Count() * 2);
		return true;
	}

	// Sorts the values in ascending order and numbers them. Returns false
	// when memory runs out.
	[[nodiscard]] bool Sort();

	size_t Count() const { return fCount; }
	// After Sort: the values in ascending order.
	const uint32* Sorted() const { return fSorted.Data(); }

	// After Sort: the position of value, which was added, in Sorted().
	size_t IndexOf(uint32 value) const { return size_t(fSlots[Probe(value)] >> 32) - 1; }

	// Slots looked at so far, for tests of the work per value.
	size_t ProbeCount() const { return fProbes; }

private:
	static constexpr size_t kInitialSlots = 1024;

	// A used slot holds the value in its low half and its position + 1 in
	// the high half (1 while collecting); 0 marks a free slot.
	static uint64 Entry(uint32 value, size_t index)
	{
		return uint64(value) | (uint64(index + 1) << 32);
	}

	// The slot of value, or the free slot where it belongs.
	size_t Probe(uint32 value) const
	{
		size_t mask = fSlots.Count() - 1;
		size_t slot = size_t(((uint64(value) ^ fSalt) * fMultiplier) >> fShift);
		fProbes++;
		while (fSlots[slot] != 0 && uint32(fSlots[slot]) != value) {
			slot = (slot + 1) & mask;
			fProbes++;
		}
		return slot;
	}

	[[nodiscard]] bool Rehash(size_t slots);

	XpmAllocator& fAllocator;
	XpmArray<uint64> fSlots;
	XpmArray<uint32> fSorted;
	size_t fCount = 0;
	uint32 fLast = 0;
	bool fHasLast = false;
	// The seed, and 64 - log2(slots).
	uint64 fSalt;
	uint64 fMultiplier;
	uint32 fShift = 64;
	mutable size_t fProbes = 0;
};

#endif
