// The fuzz targets' checks of bitmap and animated bitmap streams: sound
// streams pass, and each kind of damage is caught.
#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "FuzzSupport.h"
#include "StreamChecks.h"

namespace {

// Builds a sound stream: the header, then 4 bytes per pixel of filler, so 3 x 2 pixels add 24
// bytes.
std::vector<uint8> Bits(uint32 width, uint32 height, int32 left = 0, int32 top = 0)
{
	std::vector<uint8> bytes(kBitmapHeaderSize);
	EncodeBitmapHeader(MakeBitmapHeader(width, height, left, top), bytes.data());
	bytes.resize(bytes.size() + 4 * width * height, 0x5A);
	return bytes;
}

// Builds a sound animation when the times do not fall. The header's count is the number of times,
// and each frame is 2 x 1 at (1, 2), which just fits the 4 x 3 canvas.
std::vector<uint8> Kmed(const std::vector<uint32>& times)
{
	std::vector<uint8> bytes(kKmedHeaderSize);
	EncodeKmedHeader(MakeKmedHeader(4, 3, 0, uint32(times.size())), bytes.data());
	for (uint32 time : times) {
		uint8 chunk[kKmedFrameChunkSize];
		EncodeKmedFrameChunk(MakeKmedFrameChunk(time), chunk);
		bytes.insert(bytes.end(), chunk, chunk + sizeof(chunk));
		std::vector<uint8> frame = Bits(2, 1, 1, 2);
		bytes.insert(bytes.end(), frame.begin(), frame.end());
	}
	return bytes;
}

}  // namespace

TEST(StreamChecks, BitmapStreams)
{
	// The checks return null for a sound stream and otherwise a non-null result.
	EXPECT_EQ(CheckBitsStream(Bits(3, 2)), nullptr);
	std::vector<uint8> cut = Bits(3, 2);
	cut.pop_back();
	std::vector<uint8> longer = Bits(3, 2);
	longer.push_back(0);
	std::vector<uint8> rgb32 = Bits(3, 2);
	// Offset 24 holds the colour space, big-endian.
	StoreBigEndianInt32(rgb32.data() + 24, 0x0008);
	std::vector<uint8> wideRows = Bits(3, 2);
	// Offset 20 holds the bytes per row. Three pixels need 12, so 16 means padded rows, which the
	// check refuses.
	StoreBigEndianInt32(wideRows.data() + 20, 16);
	// A lone bitmap must start at (0, 0), while frames inside an animation may be placed
	// elsewhere.
	std::vector<uint8> placed = Bits(3, 2, 1, 0);
	std::vector<uint8> magic = Bits(3, 2);
	magic[0] = 'B';
	for (const auto& bad : {cut, longer, rgb32, wideRows, placed, magic, std::vector<uint8>(31)})
		EXPECT_NE(CheckBitsStream(bad), nullptr);
}

TEST(StreamChecks, AnimatedBitmapStreams)
{
	EXPECT_EQ(CheckKmedStream(Kmed({})), nullptr);
	// Equal times are allowed. Falling ones, as in {20, 10} below, are not.
	EXPECT_EQ(CheckKmedStream(Kmed({10, 10, 30})), nullptr);
	std::vector<uint8> cut = Kmed({10, 20});
	cut.pop_back();
	std::vector<uint8> trailing = Kmed({10});
	trailing.push_back(0);
	std::vector<uint8> missing = Kmed({10, 20});
	// Offset 44 holds the frame count, little-endian: three are promised and two follow.
	StoreLittleEndianInt32(missing.data() + 44, 3);
	std::vector<uint8> version = Kmed({10});
	version[40] = 99;
	for (const auto& bad : {cut, trailing, missing, version, Kmed({20, 10})})
		EXPECT_NE(CheckKmedStream(bad), nullptr);
}

TEST(StreamChecks, CaptureKeepsWhatFitsAndCountsTheRest)
{
	CaptureIO small;
	ASSERT_EQ(small.Write("abc", 3), 3);
	EXPECT_TRUE(small.Whole());
	EXPECT_EQ(small.Bytes(), std::vector<uint8>({'a', 'b', 'c'}));

	CaptureIO huge;
	// Seeking to the limit puts the next byte just past what is kept, without writing all the
	// bytes before it. The size still counts that byte, but Bytes() gives nothing back.
	ASSERT_EQ(huge.Seek(off_t(CaptureIO::kKept), SEEK_SET), off_t(CaptureIO::kKept));
	ASSERT_EQ(huge.Write("x", 1), 1);
	EXPECT_FALSE(huge.Whole());
	EXPECT_EQ(huge.Size(), CaptureIO::kKept + 1);
	EXPECT_TRUE(huge.Bytes().empty());
}
