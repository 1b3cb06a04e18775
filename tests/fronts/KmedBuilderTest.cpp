// The host's animated bitmap stream builder (transkit animate) and its
// reading of such a stream in place (translate --via kmed): what the builder
// writes reads back frame by frame, and a write the stream refuses, wherever
// it falls, comes back as its own status.
#include <gtest/gtest.h>

#include <vector>

#include "KmedBuilder.h"
#include "KmedReader.h"

namespace {

// A memory stream that takes at most budget bytes, then refuses every write
// with status, as a full disk does.
class RefusingStream : public BMallocIO {
public:
	RefusingStream(size_t budget, status_t status) :
		fBudget(budget),
		fStatus(status)
	{
	}

	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
	{
		if (size > fBudget)
			return fStatus;
		fBudget -= size;
		return BMallocIO::WriteAt(position, buffer, size);
	}

private:
	size_t fBudget;
	status_t fStatus;
};

struct Frame {
	uint32 width;
	uint32 height;
	int32 delay;
	bool opaque;
};

// Builds the frames, each pixel's bytes (i, i >> 8, 7, 9) by its index;
// returns the first status that is not B_OK, or B_OK.
status_t Build(BPositionIO* stream, const std::vector<Frame>& frames)
{
	KmedBuilder builder(stream);
	if (status_t status = builder.Begin(uint32(frames.size())); status != B_OK)
		return status;
	for (const Frame& frame : frames) {
		if (status_t status = builder.BeginFrame(frame.width, frame.height, frame.delay);
			status != B_OK)
			return status;
		// One row at a time, as animate hands them on.
		for (uint32 y = 0; y < frame.height; y++) {
			std::vector<uint8> row;
			for (uint32 x = 0; x < frame.width; x++) {
				uint32 i = y * frame.width + x;
				row.insert(row.end(), {uint8(i), uint8(i >> 8), 7, 9});
			}
			if (status_t status = builder.AddPixels(row.data(), row.size(), frame.opaque);
				status != B_OK)
				return status;
		}
	}
	return builder.Finish();
}

const std::vector<Frame> kFrames = {{3, 2, 10, false}, {5, 1, 0, true}, {1, 4, 65535, false}};

TEST(KmedBuilder, WritesFramesThatReadBackInPlaceOnTheLargestScreen)
{
	BMallocIO stream;
	ASSERT_EQ(Build(&stream, kFrames), B_OK);
	KmedStream read;
	std::string error;
	ASSERT_EQ(IndexKmedStream(&stream, &read, &error), B_OK) << error;
	EXPECT_EQ(read.width, 5u);
	EXPECT_EQ(read.height, 4u);
	ASSERT_EQ(read.frames.size(), kFrames.size());
	const uint32 times[] = {10, 10, 65545};
	for (size_t i = 0; i < kFrames.size(); i++) {
		const KmedFrame& frame = read.frames[i];
		EXPECT_EQ(frame.time, times[i]) << i;
		EXPECT_EQ(frame.image.left, 0);
		EXPECT_EQ(frame.image.top, 0);
		EXPECT_EQ(frame.image.width, kFrames[i].width) << i;
		EXPECT_EQ(frame.image.height, kFrames[i].height) << i;
		EXPECT_TRUE(frame.image.hasAlpha);
		EXPECT_EQ(frame.image.pixels, nullptr);
		// The pixels where the index says, the alpha of an opaque frame 255.
		std::vector<uint8> pixels(frame.bitsSize - kBitmapHeaderSize);
		ASSERT_EQ(stream.ReadAt(frame.bitsOffset + off_t(kBitmapHeaderSize), pixels.data(),
					  pixels.size()),
			ssize_t(pixels.size()));
		for (size_t p = 0; p < pixels.size() / 4; p++) {
			EXPECT_EQ(pixels[4 * p], uint8(p)) << i << ", " << p;
			EXPECT_EQ(pixels[4 * p + 2], 7) << i << ", " << p;
			EXPECT_EQ(pixels[4 * p + 3], kFrames[i].opaque ? 255 : 9) << i << ", " << p;
		}
	}
	// The reader of a stream held in memory sees the same frames.
	KmedStream held;
	ASSERT_TRUE(ReadKmedStream(static_cast<const uint8*>(stream.Buffer()), stream.BufferLength(),
		&held, &error))
		<< error;
	ASSERT_EQ(held.frames.size(), read.frames.size());
	EXPECT_EQ(held.frames[2].bits,
		static_cast<const uint8*>(stream.Buffer()) + read.frames[2].bitsOffset);
	EXPECT_EQ(held.frames[2].image.pixels, held.frames[2].bits + kBitmapHeaderSize);
}

TEST(KmedBuilder, ARefusedWriteAnywhereIsItsStatus)
{
	BMallocIO whole;
	ASSERT_EQ(Build(&whole, kFrames), B_OK);
	// The header is written again at the end: the budget runs out in each
	// of the writes in turn, the last one included.
	const size_t written = whole.BufferLength() + 48;
	for (size_t budget = 0; budget < written; budget++) {
		RefusingStream stream(budget, B_DEVICE_FULL);
		EXPECT_EQ(Build(&stream, kFrames), B_DEVICE_FULL) << "after " << budget << " bytes";
	}
	RefusingStream enough(written, B_DEVICE_FULL);
	EXPECT_EQ(Build(&enough, kFrames), B_OK);
}

TEST(KmedBuilder, FramesOtherThanAnnouncedAreRefused)
{
	BMallocIO stream;
	KmedBuilder builder(&stream);
	ASSERT_EQ(builder.Begin(1), B_OK);
	ASSERT_EQ(builder.BeginFrame(2, 1, 5), B_OK);
	uint8 pixels[12] = {};
	EXPECT_EQ(builder.AddPixels(pixels, 12, false), B_BAD_VALUE);  // more than the frame has
	EXPECT_EQ(builder.AddPixels(pixels, 3, false), B_BAD_VALUE);  // not whole pixels
	EXPECT_EQ(builder.Finish(), B_BAD_VALUE);  // the frame's pixels are missing
	ASSERT_EQ(builder.AddPixels(pixels, 8, false), B_OK);
	EXPECT_EQ(builder.BeginFrame(1, 1, 5), B_BAD_VALUE);  // one frame was announced
	EXPECT_EQ(builder.Finish(), B_OK);
}

// A read of the stream that fails is its status and says so, unlike a
// stream that is malformed.
class FailingReads : public BMallocIO {
public:
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override
	{
		if (position > 0)
			return B_IO_ERROR;
		return BMallocIO::ReadAt(position, buffer, size);
	}
};

TEST(KmedReader, AFailedReadInPlaceIsNotDamagedData)
{
	BMallocIO built;
	ASSERT_EQ(Build(&built, kFrames), B_OK);
	FailingReads failing;
	failing.Write(built.Buffer(), built.BufferLength());
	KmedStream read;
	std::string error;
	EXPECT_EQ(IndexKmedStream(&failing, &read, &error), B_IO_ERROR);
	EXPECT_EQ(error.rfind("frame 1: cannot read: ", 0), 0u) << error;
	// Cut in the last frame's pixels: damaged, in the words of the reader
	// of a stream held in memory.
	BMemoryIO cut(built.Buffer(), built.BufferLength() - 10);
	EXPECT_EQ(IndexKmedStream(&cut, &read, &error), B_ILLEGAL_DATA);
	EXPECT_EQ(error, "frame 3: the bitmap stream ends before its pixel data");
}

}  // namespace
