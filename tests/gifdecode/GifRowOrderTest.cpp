// Where each stored row of a GIF image belongs.
#include <gtest/gtest.h>

#include "GifRowOrder.h"
#include "GifTestSupport.h"

namespace {

// Takes one Next() per stored row, so entry k is the image row where the k-th stored row goes.
std::vector<uint32> Rows(uint32 height, bool interlaced)
{
	GifRowOrder order(height, interlaced);
	std::vector<uint32> rows;
	for (uint32 k = 0; k < height; k++)
		rows.push_back(order.Next());
	return rows;
}

TEST(GifRowOrder, InterlacedPasses)
{
	EXPECT_EQ(Rows(1, true), (std::vector<uint32>{0}));
	EXPECT_EQ(Rows(3, true), (std::vector<uint32>{0, 2, 1}));
	EXPECT_EQ(Rows(5, true), (std::vector<uint32>{0, 4, 2, 1, 3}));
	// Height 10: steps of 8 from 0 give 0 and 8, from 4 give 4; steps of 4 from 2 give 2 and 6;
	// the odd rows come last.
	EXPECT_EQ(Rows(10, true), (std::vector<uint32>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
	for (uint32 height = 1; height <= 40; height++)
		EXPECT_EQ(Rows(height, true), InterlacedRows(height)) << height;
}

TEST(GifRowOrder, PlainRowsAndRowsBeyondTheImage)
{
	EXPECT_EQ(Rows(4, false), (std::vector<uint32>{0, 1, 2, 3}));
	for (bool interlaced : {false, true}) {
		GifRowOrder order(2, interlaced);
		order.Next();
		order.Next();
		// Once both rows are handed out, Next() stays at the height.
		EXPECT_EQ(order.Next(), 2u);
		EXPECT_EQ(order.Next(), 2u);
	}
}

}  // namespace
