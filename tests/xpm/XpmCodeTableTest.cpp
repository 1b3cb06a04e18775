// The colour-table code lookup: the first entry of a code wins, and the work
// of a lookup stays within the binary-search bound whatever codes a file
// chooses, codes crafted to share one slot of a multiplicative hash included.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "XpmCodeTable.h"

namespace {

// count distinct codes of 4 characters that all fall into slot 0 of a
// half-full linear-probing table hashed by the golden-ratio multiplier, the
// input that made a hashed lookup quadratic.
std::string CollidingCodes(size_t count)
{
	size_t slots = 16;
	while (slots / 2 < count)
		slots *= 2;
	std::string codes;
	for (uint32 a = 35; a < 127; a++) {
		for (uint32 b = 35; b < 127; b++) {
			for (uint32 c = 35; c < 127; c++) {
				for (uint32 d = 35; d < 127; d++) {
					uint64 key = a | (b << 8) | (c << 16) | (uint64(d) << 24);
					if ((((key * 0x9E3779B97F4A7C15ull) >> 29) & (slots - 1)) != 0)
						continue;
					codes += {char(a), char(b), char(c), char(d)};
					if (codes.size() == 4 * count)
						return codes;
				}
			}
		}
	}
	return codes;
}

std::string SequentialCodes(size_t count, size_t cpp)
{
	std::string codes;
	for (size_t i = 0; i < count; i++) {
		size_t digits = i;
		for (size_t k = 0; k < cpp; k++) {
			codes += char('#' + digits % 90);
			digits /= 90;
		}
	}
	return codes;
}

}  // namespace

TEST(XpmCodeTable, LookupWorkIsBoundedForAnyCodes)
{
	constexpr size_t kCount = 4096;
	const size_t bound = std::bit_width(kCount - 1) + 1;  // ceil(log2 n) + 1
	struct Case {
		const char* what;
		std::string codes;
		size_t cpp;
	};
	const Case cases[] = {
		{"one hash slot", CollidingCodes(kCount), 4},
		{"sequential, cpp 3", SequentialCodes(kCount, 3), 3},
		{"sequential, cpp 6", SequentialCodes(kCount, 6), 6},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_EQ(c.codes.size(), kCount * c.cpp);
		XpmCodeTable table(HeapXpmAllocator());
		ASSERT_TRUE(table.Build(c.codes.data(), kCount, c.cpp));
		size_t worst = 0;
		for (size_t i = 0; i < kCount; i++) {
			size_t comparisons = 0;
			ASSERT_EQ(table.Find(c.codes.data() + i * c.cpp, &comparisons), int32(i));
			worst = std::max(worst, comparisons);
		}
		EXPECT_LE(worst, bound);
		size_t comparisons = 0;
		const std::string absent(c.cpp, '!');
		EXPECT_EQ(table.Find(absent.data(), &comparisons), -1);
		EXPECT_LE(comparisons, bound);
	}
}

TEST(XpmCodeTable, FirstEntryOfACodeWins)
{
	// "abc" three times, "abd" twice, interleaved; a code between and beyond
	// them is absent.
	const std::string codes = "abdabcxyzabcabdabc";
	XpmCodeTable table(HeapXpmAllocator());
	ASSERT_TRUE(table.Build(codes.data(), 6, 3));
	EXPECT_EQ(table.Find("abc"), 1);
	EXPECT_EQ(table.Find("abd"), 0);
	EXPECT_EQ(table.Find("xyz"), 2);
	EXPECT_EQ(table.Find("abe"), -1);
	EXPECT_EQ(table.Find("aaa"), -1);
	EXPECT_EQ(table.Find("zzz"), -1);

	XpmCodeTable two(HeapXpmAllocator());
	ASSERT_TRUE(two.Build("ababcd", 3, 2));
	EXPECT_EQ(two.Find("ab"), 0);
	EXPECT_EQ(two.Find("cd"), 2);
	EXPECT_EQ(two.Find("dc"), -1);
}
