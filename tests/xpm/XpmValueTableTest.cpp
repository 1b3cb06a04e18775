// The writer's table of distinct pixel values: every value found again at
// its sorted position, and collecting stays linear for values chosen to
// crowd one stretch of a hash table with a fixed multiplier (the input that
// made collecting quadratic).
#include <gtest/gtest.h>

#include <vector>

#include "XpmValueTable.h"

namespace {

// count values whose slot under the golden-ratio multiplier (slot = bits 29
// and up of value x multiplier) lies in the first 256 slots of a table of
// the size a half-full table of count values reaches.
std::vector<uint32> CrowdingValues(size_t count)
{
	size_t slots = 1024;
	while (count * 2 > slots)
		slots *= 2;
	std::vector<uint32> values;
	for (uint64 v = 0; values.size() < count; v++) {
		if ((((v * 0x9E3779B97F4A7C15ull) >> 29) & (slots - 1)) < 256)
			values.push_back(uint32(v));
	}
	return values;
}

}  // namespace

TEST(XpmValueTable, CollectingStaysLinearForCrowdingValues)
{
	constexpr size_t kCount = 16384;
	std::vector<uint32> values = CrowdingValues(kCount);
	XpmValueTable table(HeapXpmAllocator());
	// Each value twice over: the second round finds them all.
	for (int round = 0; round < 2; round++) {
		for (uint32 value : values)
			ASSERT_TRUE(table.Add(value));
	}
	ASSERT_EQ(table.Count(), kCount);
	// About 1.5 to 2.5 slots per look-up in a table at most half full; the
	// fixed multiplier needed thousands.
	EXPECT_LE(table.ProbeCount(), 8 * 2 * kCount);

	ASSERT_TRUE(table.Sort());
	for (size_t i = 0; i < kCount; i++) {
		if (i > 0) {
			ASSERT_LT(table.Sorted()[i - 1], table.Sorted()[i]);
		}
		ASSERT_EQ(table.IndexOf(table.Sorted()[i]), i);
	}
}
