// The GIF to 'kmed' writer: the header byte for byte, frames, times and the
// transparency rule.
#include <gtest/gtest.h>

#include "GifBytes.h"
#include "GifTestSupport.h"
#include "GifToAnimatedBitmap.h"
#include "TestStream.h"

namespace {

// Indices 0 to 3 are red, blue, green and (10, 20, 30). The last has three different components,
// so its output bytes 1E 14 0A also pin down the blue, green, red order.
const std::vector<Rgb> kMap = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {10, 20, 30}};

// Offsets of frame n's pieces in a stream of equally sized w x h frames.
size_t FrameOffset(size_t n, uint32 width, uint32 height)
{
	// After the 48-byte file header each frame takes a 12-byte time record, a 32-byte bitmap
	// header and 4 bytes per pixel. With 2 x 1 frames, frame 1 starts at 48 + 52 = 100. Adding 8
	// to the result reaches the frame's time, adding 44 its first pixel. The formula holds only if
	// the frames before n all have this size.
	return 48 + n * (12 + 32 + 4 * size_t(width) * height);
}

uint32 BigAt(const std::vector<uint8>& data, size_t offset)
{
	// The upper bytes are widened to uint32 before the shift, since 0x80 or more shifted by 24
	// does not fit an int. Nothing checks the range: offset + 3 must lie inside data.
	return (uint32(data[offset]) << 24) | (uint32(data[offset + 1]) << 16)
		| (uint32(data[offset + 2]) << 8) | data[offset + 3];
}

TEST(GifToAnimatedBitmap, WorkedExampleByteForByte)
{
	GifBytes gif;
	gif.Screen(2, 1, {{255, 0, 0}, {0, 0, 255}}, 0).Image(0, 0, 2, 1, {0, 1}).Trailer();
	Decoded result = DecodeKmed(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	// Bounds are inclusive, so width 2 gives right = 1.0 (3F 80 00 00) and height 1 gives bottom =
	// 0; rowBytes is 2 * 4 = 8. The last two words have their low byte first, unlike the sizes
	// before them.
	EXPECT_EQ(Hex(result.out, 0, 48),
		"6B 6D 65 64 00 00 00 30 00 00 00 00 00 00 00 00 3F 80 00 00 00 00 00 00 "
		"00 00 00 08 00 00 20 08 00 00 00 FF 00 00 00 00 64 00 00 00 01 00 00 00");
	// The time is 0x64 = 100 because the image has no control block; 0C is the length of this
	// record itself.
	EXPECT_EQ(Hex(result.out, 48, 12), "6B 66 72 6D 00 00 00 0C 00 00 00 64");
	EXPECT_EQ(Hex(result.out, 60, 32),
		"62 69 74 73 00 00 00 00 00 00 00 00 3F 80 00 00 "
		"00 00 00 00 00 00 00 08 00 00 20 08 00 00 00 08");
	EXPECT_EQ(Hex(result.out, 92, 8), "00 00 FF FF FF 00 00 FF");
	EXPECT_EQ(result.out.size(), 100u);
}

TEST(GifToAnimatedBitmap, OneWritePerPiece)
{
	GifBytes gif;
	gif.Screen(2, 1, kMap).Image(0, 0, 2, 1, {0, 1}).Image(0, 0, 1, 1, {2}).Trailer();
	TestStream source(gif.Bytes());
	TestStream destination;
	ASSERT_EQ(GifToAnimatedBitmap(&source, &destination), B_OK);
	std::vector<size_t> sizes;
	for (const TestStream::Call& call : destination.CallsOf(TestStream::kWrite))
		sizes.push_back(call.size);
	// One write for the file header, then three per frame: 12, 32 and the pixels, which are 2 * 1
	// * 4 = 8 bytes for the first image and 4 for the second.
	EXPECT_EQ(sizes, (std::vector<size_t>{48, 12, 32, 8, 12, 32, 4}));
}

TEST(GifToAnimatedBitmap, HeaderFieldsOfTwoByteOrders)
{
	GifBytes gif;
	gif.Screen(5, 3, kMap, 0x13).Image(0, 0, 1, 1, {0}).Image(0, 0, 1, 1, {1}).Trailer();
	Decoded result = DecodeKmed(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(Hex(result.out, 4, 4), "00 00 00 30");  // headerSize, big-endian
	EXPECT_EQ(Hex(result.out, 32, 4), "03 00 00 FF");  // background AND 0x0F
	EXPECT_EQ(Hex(result.out, 44, 4), "02 00 00 00");  // frameCount, little-endian
	// The 5 x 3 screen gives right 4.0, bottom 2.0 and rowBytes 5 * 4 = 0x14. The images are 1 x
	// 1, so these fields can only come from the screen.
	EXPECT_EQ(Hex(result.out, 16, 12), "40 80 00 00 40 00 00 00 00 00 00 14");
}

TEST(GifToAnimatedBitmap, RunningTime)
{
	struct TimeCase {
		const char* name;
		std::vector<int> delays;  // -1: no control block
		std::vector<uint32> times;
	};
	// A frame's time is the running sum including its own delay: 10, 10 + 20, 30 + 30. The delays
	// 200 and 32768 would turn negative if a byte or the 16-bit value were taken as signed.
	const TimeCase cases[] = {
		{"10, 20, 30", {10, 20, 30}, {10, 30, 60}},
		{"no control block gives 100, 0 stays 0", {-1, 0, -1}, {100, 100, 200}},
		{"both delay bytes unsigned", {200, 32768}, {200, 32968}},
	};
	for (const TimeCase& timeCase : cases) {
		SCOPED_TRACE(timeCase.name);
		GifBytes gif;
		gif.Screen(1, 1, kMap);
		for (int delay : timeCase.delays) {
			// A delay of 0 still writes a control block, which keeps it apart from -1, where the
			// decoder has to fall back to 100.
			if (delay >= 0)
				gif.Control(0x00, uint16(delay), 0);
			gif.Image(0, 0, 1, 1, {1});
		}
		Decoded result = DecodeKmed(gif.Trailer().Bytes());
		ASSERT_EQ(result.status, B_OK);
		for (size_t i = 0; i < timeCase.times.size(); i++)
			EXPECT_EQ(BigAt(result.out, FrameOffset(i, 1, 1) + 8), timeCase.times[i]) << i;
	}
}

TEST(GifToAnimatedBitmap, DelayBytesAndTheLastControlBlock)
{
	GifBytes gif;
	gif.Screen(1, 1, kMap)
		.Raw({0x21, 0xF9, 0x04, 0x00, 0xC8, 0x00, 0x00, 0x00})  // delay C8 00 = 200
		.Image(0, 0, 1, 1, {1})
		.Raw({0x21, 0xF9, 0x04, 0x00, 0x00, 0x80, 0x00, 0x00})  // delay 00 80 = 32768
		.Image(0, 0, 1, 1, {1})
		.Control(0x00, 7, 0)
		.Control(0x01, 9, 1)  // the last one: 9
		.Image(0, 0, 1, 1, {1})
		.Raw({0x21, 0xF9, 0x02, 0x00, 0x05, 0x00})  // too short: 100
		.Image(0, 0, 1, 1, {1})
		.Trailer();
	Decoded result = DecodeKmed(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	// The sums run 200, 200 + 32768 = 32968, + 9 = 32977, + 100 = 33077. The delay 7 never enters,
	// because a second control block follows it before the image.
	EXPECT_EQ(BigAt(result.out, FrameOffset(0, 1, 1) + 8), 200u);
	EXPECT_EQ(BigAt(result.out, FrameOffset(1, 1, 1) + 8), 32968u);
	EXPECT_EQ(BigAt(result.out, FrameOffset(2, 1, 1) + 8), 32977u);
	EXPECT_EQ(BigAt(result.out, FrameOffset(3, 1, 1) + 8), 33077u);
	// The third frame's transparent index 1 came from the last block.
	EXPECT_EQ(Hex(result.out, FrameOffset(2, 1, 1) + 44, 4), "00 00 00 00");
}

TEST(GifToAnimatedBitmap, FrameRectangle)
{
	GifBytes gif;
	// Width 3 from left 5 ends at 5 + 3 - 1 = 7. The frame keeps its own rectangle and holds 3 * 2
	// * 4 = 24 bytes, whatever the size of the 10 x 10 screen.
	gif.Screen(10, 10, kMap).Image(5, 7, 3, 2, {0, 1, 2, 3, 2, 1}).Trailer();
	Decoded result = DecodeKmed(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	// left 5.0, top 7.0, right 7.0, bottom 8.0, rowBytes 12, dataSize 24
	EXPECT_EQ(Hex(result.out, 60, 32),
		"62 69 74 73 40 A0 00 00 40 E0 00 00 40 E0 00 00 "
		"41 00 00 00 00 00 00 0C 00 00 20 08 00 00 00 18");
	EXPECT_EQ(Grid(result.out, 92, 3, 2, kMap), "012|321");
}

TEST(GifToAnimatedBitmap, TransparencyFirstFrameAndLater)
{
	GifBytes gif;
	gif.Screen(2, 1, kMap)
		.Control(0x01, 10, 3)
		.Image(0, 0, 2, 1, {3, 1})
		.Control(0x01, 10, 3)
		.Image(0, 0, 2, 1, {3, 1})
		.Trailer();
	Decoded result = DecodeKmed(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	// Both frames have the same pixels and transparent index 3. The first keeps that entry's
	// colour with alpha 0; the second writes four zero bytes instead.
	EXPECT_EQ(Hex(result.out, FrameOffset(0, 2, 1) + 44, 8), "1E 14 0A 00 FF 00 00 FF");
	EXPECT_EQ(Hex(result.out, FrameOffset(1, 2, 1) + 44, 8), "00 00 00 00 FF 00 00 FF");
}

TEST(GifToAnimatedBitmap, InterlacedFrameComesOutTopToBottom)
{
	std::vector<Rgb> map(16, Rgb{0, 0, 0});
	for (uint8 i = 0; i < 16; i++)
		map[i] = Rgb{uint8(i * 10), 0, 0};
	std::vector<uint8> stored;
	// Each stored pixel is the number of the screen row it belongs to, so correct de-interlacing
	// yields 0 to 9 in order. The map's red values differ by 10, which lets Grid tell the rows
	// apart.
	for (uint32 row : InterlacedRows(10))
		stored.push_back(uint8(row));
	GifBytes gif;
	gif.Screen(1, 10, map).Image(0, 0, 1, 10, stored, {{}, true}).Trailer();
	Decoded result = DecodeKmed(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(Grid(result.out, 92, 1, 10, map), "0|1|2|3|4|5|6|7|8|9");
}

TEST(GifToAnimatedBitmap, FramesAreNeverCombined)
{
	GifBytes overlapping;
	overlapping.Screen(2, 2, kMap)
		.Image(0, 0, 2, 2, {0, 1, 2, 3})
		.Image(0, 0, 2, 2, {1, 1, 1, 1})
		.Trailer();
	GifBytes apart;
	apart.Screen(4, 4, kMap)
		.Image(0, 0, 2, 2, {0, 1, 2, 3})
		.Image(0, 0, 2, 2, {1, 1, 1, 1})
		.Trailer();
	Decoded first = DecodeKmed(overlapping.Bytes());
	Decoded second = DecodeKmed(apart.Bytes());
	ASSERT_EQ(first.status, B_OK);
	ASSERT_EQ(second.status, B_OK);
	// Both files carry the same two images and differ only in screen size. That size shows in the
	// 48-byte header, so the comparison starts after it.
	EXPECT_EQ(std::vector<uint8>(first.out.begin() + 48, first.out.end()),
		std::vector<uint8>(second.out.begin() + 48, second.out.end()));
	// The second image covers the first completely, yet the first frame's pixels stay as they were
	// read.
	EXPECT_EQ(Grid(first.out, FrameOffset(0, 2, 2) + 44, 2, 2, kMap), "01|23");
}

TEST(GifToAnimatedBitmap, FrameWithoutMapIsAllZero)
{
	GifBytes gif;
	// Neither the screen nor the image has a colour map, so index 1 has no colour. The frame is
	// still written, with alpha 0 throughout.
	gif.Screen(2, 1).Image(0, 0, 2, 1, {1, 1}).Trailer();
	Decoded result = DecodeKmed(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(Hex(result.out, 92, 8), "00 00 00 00 00 00 00 00");
}

TEST(GifToAnimatedBitmap, NoImageGivesTheHeaderAlone)
{
	GifBytes gif;
	gif.Screen(3, 3, kMap).Trailer();
	Decoded result = DecodeKmed(gif.Bytes());
	ASSERT_EQ(result.status, B_OK);
	ASSERT_EQ(result.out.size(), 48u);
	EXPECT_EQ(Hex(result.out, 44, 4), "00 00 00 00");
}

TEST(GifToAnimatedBitmap, WriteFailureStopsAtThatWrite)
{
	GifBytes gif;
	gif.Screen(2, 1, kMap).Image(0, 0, 2, 1, {0, 1}).Image(0, 0, 2, 1, {1, 0}).Trailer();
	// Two frames make 1 + 2 * 3 = 7 writes, so the loop fails each one in turn. The count includes
	// the failing write; being equal to it shows that no further write is tried.
	for (int failing = 1; failing <= 7; failing++) {
		SCOPED_TRACE(failing);
		TestStream source(gif.Bytes());
		TestStream destination;
		destination.FailWrite(failing, B_IO_ERROR);
		EXPECT_EQ(GifToAnimatedBitmap(&source, &destination), B_IO_ERROR);
		EXPECT_EQ(destination.WriteCount(), failing);
	}
}

TEST(GifToAnimatedBitmap, BadFilesWriteNothing)
{
	GifBytes gif;
	gif.Screen(2, 2, kMap).Image(0, 0, 2, 2, {0, 1, 2, 3}).Image(0, 0, 2, 2, {0, 1, 2, 3});
	// Taken before any trailer is added: both images are complete here, and still not even the
	// header may be written. The input therefore has to be read to its end before the first write.
	std::vector<uint8> noTrailer = gif.Bytes();
	std::vector<uint8> cut(noTrailer.begin(), noTrailer.end() - 3);
	for (const std::vector<uint8>& bytes : {noTrailer, cut}) {
		Decoded result = DecodeKmed(bytes);
		EXPECT_EQ(result.status, B_ILLEGAL_DATA);
		EXPECT_TRUE(result.out.empty());
	}
}

}  // namespace
