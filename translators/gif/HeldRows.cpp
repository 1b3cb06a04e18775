/*
 * Finds a row by its block, adding at most one block per call, which suffices as rows are first
 * asked for in order.
 */
#include "HeldRows.h"

#include <new>

#include "Checked.h"

uint8* HeldRows::Row(uint32 y)
{
	size_t block = y / kHeldBlockRows;
	try {
		if (block >= fBlocks.size()) {
			size_t size;
			if (!CheckedMul(size_t(fWidth), size_t(kHeldBlockRows), &size))
				return nullptr;
			fBlocks.emplace_back(new (std::nothrow) uint8[size]);
			if (!fBlocks.back())
				return nullptr;
		}
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
	// Row 130 is row 2 of block 2.
	return fBlocks[block].get() + size_t(y % kHeldBlockRows) * fWidth;
}
