/*
 * Replaces the global nothrow forms of new with ones that count the calling thread's requests and
 * return null for the chosen one; the others get their memory from the throwing forms.
 */
#include "NoMemory.h"

#include <cstddef>
#include <new>

namespace {

thread_local int sFailAt = 0;
thread_local int sSeen = 0;

void* Allocate(size_t size, bool array) noexcept
{
	// The count is raised before the comparison, so a chosen number of 0 never matches.
	if (++sSeen == sFailAt)
		return nullptr;
	try {
		return array ? ::operator new[](size) : ::operator new(size);
	} catch (...) {
		return nullptr;
	}
}

}  // namespace

void FailNothrowAllocation(int n)
{
	sFailAt = n;
	sSeen = 0;
}

int NothrowAllocationCount()
{
	return sSeen;
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
	return Allocate(size, false);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
	return Allocate(size, true);
}
