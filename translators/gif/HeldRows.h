// The index rows of an interlaced image, held until the last row is mapped,
// in blocks of kHeldBlockRows rows allocated when their first row is asked
// for: memory follows the rows really produced, not the height a header
// claims. A group of rows mapped together starts at a multiple of kRowGroup,
// so it lies in one block, its rows width bytes apart.
#ifndef HELD_ROWS_H
#define HELD_ROWS_H

#include <memory>
#include <vector>

#include "RowEncoder.h"
#include "SupportDefs.h"

constexpr uint32 kHeldBlockRows = 64;
static_assert(kHeldBlockRows % kRowGroup == 0);

class HeldRows {
public:
	explicit HeldRows(uint32 width) :
		fWidth(width)
	{
	}

	// Row y, or null when memory for its block cannot be had. Rows are asked
	// for in order the first time.
	uint8* Row(uint32 y);

private:
	uint32 fWidth;
	std::vector<std::unique_ptr<uint8[]>> fBlocks;
};

#endif
