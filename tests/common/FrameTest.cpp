// The add-on frame: pass-through copy, debug switch, format records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

#include "Checked.h"
#include "DebugSwitch.h"
#include "FormatRecords.h"
#include "PassThrough.h"
#include "TestStream.h"

// The frame expects each add-on to define its switch.
DebugSwitch gDebugSwitch("TRANSKIT_FRAME_TEST_DEBUG");

namespace {

// i * 31 alone repeats every 256 bytes; adding i >> 8 shifts each further run by one, so byte 0 is
// 0 and byte 256 is 1.
std::vector<uint8> Pattern(size_t size)
{
	std::vector<uint8> bytes(size);
	for (size_t i = 0; i < size; i++)
		bytes[i] = uint8(i * 31 + (i >> 8));
	return bytes;
}

// Lists what each call returned, not what it was asked for, so a short read shows as its own
// count.
std::vector<size_t> Sizes(const std::vector<TestStream::Call>& calls)
{
	std::vector<size_t> sizes;
	for (const auto& call : calls)
		sizes.push_back(size_t(call.result));
	return sizes;
}

void* FailingAllocate(size_t)
{
	return nullptr;
}

// Paired with FailingAllocate: CopyStream must not release a buffer it never got. ADD_FAILURE
// marks the test failed but lets the copy go on.
void NeverRelease(void*)
{
	ADD_FAILURE() << "nothing was allocated";
}

}  // namespace

TEST(PassThrough, CopiesInChunksEndingAfterTheFirstShortRead)
{
	struct Case {
		size_t size;
		std::vector<size_t> reads;  // byte counts the reads returned
	};
	// A read shorter than 65536 bytes ends the copy at once, as 4464 does for 70000. An exact
	// multiple gives no short read, so one more read has to return 0.
	const Case cases[] = {
		{0, {0}},
		{100, {100}},
		{65536, {65536, 0}},
		{70000, {65536, 4464}},
		{131072, {65536, 65536, 0}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.size);
		TestStream in(Pattern(c.size));
		TestStream out;
		EXPECT_EQ(CopyStream(&in, &out), B_OK);
		EXPECT_EQ(out.Data(), in.Data());
		EXPECT_EQ(Sizes(in.CallsOf(TestStream::kRead)), c.reads);
		// Each read is followed by one write of exactly its bytes, 0 included.
		EXPECT_EQ(Sizes(out.CallsOf(TestStream::kWrite)), c.reads);
	}
}

TEST(PassThrough, ReadErrorMidCopyKeepsEarlierChunks)
{
	TestStream in(Pattern(200000));
	// Counted from one: 200000 bytes need four reads, and the third fails after two whole chunks,
	// 131072 bytes, were written.
	in.FailRead(3, B_IO_ERROR);
	TestStream out;
	EXPECT_EQ(CopyStream(&in, &out), B_IO_ERROR);
	std::vector<uint8> expected(in.Data().begin(), in.Data().begin() + 2 * 65536);
	EXPECT_EQ(out.Data(), expected);
}

TEST(PassThrough, WriteErrorEndsTheCopy)
{
	TestStream in(Pattern(200000));
	TestStream out;
	out.FailWrite(2, B_DEVICE_FULL);
	EXPECT_EQ(CopyStream(&in, &out), B_DEVICE_FULL);
	// The second chunk was read before its write failed; no third read may follow.
	EXPECT_EQ(in.ReadCount(), 2);
	EXPECT_EQ(out.Data().size(), 65536u);
}

TEST(PassThrough, FallsBackToOneKilobyteChunksWithoutHeap)
{
	TestStream in(Pattern(2500));
	TestStream out;
	// With no heap buffer the copy must still succeed, in smaller chunks: 2500 = 1024 + 1024 +
	// 452, the short last read ending it.
	const CopyBufferAllocator failing = {FailingAllocate, NeverRelease};
	EXPECT_EQ(CopyStream(&in, &out, failing), B_OK);
	EXPECT_EQ(out.Data(), in.Data());
	EXPECT_EQ(Sizes(in.CallsOf(TestStream::kRead)), (std::vector<size_t>{1024, 1024, 452}));
}

TEST(DebugSwitch, StaysOnAfterTheVariableIsGone)
{
	DebugSwitch debug("TRANSKIT_TEST_DEBUG_VARIABLE");
	// The variable may be set in the environment the test was started from, so it is cleared
	// before the first Update.
	unsetenv("TRANSKIT_TEST_DEBUG_VARIABLE");
	debug.Update();
	EXPECT_FALSE(debug.IsOn());
	setenv("TRANSKIT_TEST_DEBUG_VARIABLE", "", 1);  // an empty value counts
	debug.Update();
	EXPECT_TRUE(debug.IsOn());
	unsetenv("TRANSKIT_TEST_DEBUG_VARIABLE");
	debug.Update();
	EXPECT_TRUE(debug.IsOn());
}

TEST(FormatRecords, RowsAreZeroFilledAndInfoCopiesThem)
{
	translation_format row
		= MakeFormat(FourCC("GIF "), FourCC("bits"), 0.4f, 0.6f, "image/gif", "GIF image");
	EXPECT_EQ(row.type, 0x47494620u);
	EXPECT_STREQ(row.MIME, "image/gif");
	// Starts at the terminator and runs to the end of the array, so leftover bytes behind the
	// string would show too.
	for (size_t i = strlen("image/gif"); i < sizeof(row.MIME); i++)
		ASSERT_EQ(row.MIME[i], 0);

	translator_info info{};
	// Set before the fill to show that FillTranslatorInfo leaves the translator id alone.
	info.translator = 77;
	FillTranslatorInfo(&info, row);
	EXPECT_EQ(info.type, row.type);
	EXPECT_EQ(info.group, row.group);
	EXPECT_EQ(info.quality, 0.4f);
	EXPECT_EQ(info.translator, 77);
	EXPECT_STREQ(info.name, "GIF image");
	EXPECT_STREQ(info.MIME, "image/gif");
}

TEST(Checked, RefusesOverflowAndLeavesTheResult)
{
	// 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits; 42 shows that a refusal stores
	// nothing. 4 * 65535 * 16384 is 4294901760 and just fits.
	uint32 result = 42;
	EXPECT_FALSE(CheckedMul<uint32>(65536, 65536, &result));
	EXPECT_EQ(result, 42u);
	EXPECT_TRUE(CheckedMul<uint32>(4, 65535, 16384, &result));
	EXPECT_EQ(result, 4u * 65535u * 16384u);
	EXPECT_FALSE(CheckedMul<uint32>(4, 65535, 65535, &result));
	EXPECT_FALSE(CheckedAdd<uint32>(0xFFFFFFFFu, 1, &result));
}
