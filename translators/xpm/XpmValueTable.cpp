#include "XpmValueTable.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <sys/random.h>

namespace {

// 64 random bits; should the system's source fail, the clock and an address
// stand in (still unknown to whoever made the file).
uint64 RandomSeed(const void* address)
{
	uint64 seed = 0;
	if (getrandom(&seed, sizeof(seed), GRND_NONBLOCK) == ssize_t(sizeof(seed)))
		return seed;
	seed = uint64(std::chrono::steady_clock::now().time_since_epoch().count())
		^ (uint64(reinterpret_cast<uintptr_t>(address)) << 17);
	// A splitmix64 step spreads the bits.
	seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9ull;
	seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBull;
	return seed ^ (seed >> 31);
}

}  // namespace

XpmValueTable::XpmValueTable(XpmAllocator& allocator) :
	fAllocator(allocator),
	fSlots(allocator),
	fSorted(allocator),
	fSalt(RandomSeed(this)),
	fMultiplier(RandomSeed(&fSalt) | 1)
{
}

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
	fShift = 64 - uint32(std::countr_zero(slots));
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
