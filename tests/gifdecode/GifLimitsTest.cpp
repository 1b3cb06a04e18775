// The host's limits in the GIF add-on (pixels of a canvas or frame, frames
// of an animation), and the kmed writer holding one frame at a time.
#include <malloc.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapHeaderBytes.h"
#include "BitmapToGif.h"
#include "GifBytes.h"
#include "GifImageReader.h"
#include "GifTestSupport.h"
#include "GifToAnimatedBitmap.h"
#include "GifToBitmap.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"

namespace {

// Screen 6 x 4; three images, the last one 5 x 4 (20 pixels).
std::vector<uint8> ThreeImages()
{
	GifBytes gif;
	gif.Screen(6, 4, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
	gif.Control(0x00, 7, 0).Image(0, 0, 2, 2, {1, 2, 3, 1});
	gif.Control(0x00, 9, 0).Image(1, 1, 3, 1, {2, 2, 2});
	gif.Image(0, 0, 5, 4, std::vector<uint8>(20, 3));
	gif.Trailer();
	return gif.Bytes();
}

// A 2 x 2 bits stream.
std::vector<uint8> SmallBits()
{
	std::string header = BitmapHeaderBytes(0, 0, 1, 1, 8, 0x2008, 16);
	std::vector<uint8> bits(header.begin(), header.end());
	bits.resize(bits.size() + 16, 0x7F);
	return bits;
}

using Route = status_t (*)(BPositionIO*, BPositionIO*, BMessage*);

struct Outcome {
	status_t status;
	std::vector<uint8> bytes;
	std::string exceeded;  // the limit named, "" when none
};

Outcome Translated(Route route, const std::vector<uint8>& input, int64 maxPixels, int64 maxFrames,
	bool withFields = true)
{
	TestStream source(input);
	TestStream destination;
	BMessage settings;
	if (withFields) {
		settings.AddInt64(B_TRANSLATION_MAX_PIXELS, maxPixels);
		settings.AddInt64(B_TRANSLATION_MAX_FRAMES, maxFrames);
	}
	Outcome outcome{route(&source, &destination, &settings), destination.Data(), ""};
	const char* exceeded;
	if (settings.FindString(B_TRANSLATION_LIMIT_EXCEEDED, &exceeded) == B_OK)
		outcome.exceeded = exceeded;
	return outcome;
}

TEST(GifLimits, EachRouteChecksBeforeItAllocates)
{
	struct Case {
		const char* name;
		Route route;
		std::vector<uint8> input;
		int64 maxPixels;
		int64 maxFrames;
		const char* exceeded;  // null: B_OK
	};
	const Case cases[] = {
		{"GIF to bits, screen over", GifToBitmapWithLimits, ThreeImages(), 23, 0,
			B_TRANSLATION_MAX_PIXELS},
		{"GIF to bits, screen at", GifToBitmapWithLimits, ThreeImages(), 24, 0, nullptr},
		{"GIF to bits, frames over", GifToBitmapWithLimits, ThreeImages(), 0, 2,
			B_TRANSLATION_MAX_FRAMES},
		{"GIF to bits, frames at", GifToBitmapWithLimits, ThreeImages(), 0, 3, nullptr},
		{"GIF to kmed, screen over", GifToAnimatedBitmapWithLimits, ThreeImages(), 23, 0,
			B_TRANSLATION_MAX_PIXELS},
		{"GIF to kmed, screen at", GifToAnimatedBitmapWithLimits, ThreeImages(), 24, 3, nullptr},
		{"GIF to kmed, frames over", GifToAnimatedBitmapWithLimits, ThreeImages(), 0, 2,
			B_TRANSLATION_MAX_FRAMES},
		{"GIF to kmed, negative is no limit", GifToAnimatedBitmapWithLimits, ThreeImages(), -1, -1,
			nullptr},
		{"bits to GIF, over", BitmapToGif, SmallBits(), 3, 0, B_TRANSLATION_MAX_PIXELS},
		{"bits to GIF, at", BitmapToGif, SmallBits(), 4, 1, nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Outcome limited = Translated(c.route, c.input, c.maxPixels, c.maxFrames);
		Outcome unlimited = Translated(c.route, c.input, 0, 0);
		Outcome plain = Translated(c.route, c.input, 0, 0, false);
		ASSERT_EQ(plain.status, B_OK);
		// Limits at 0 are no limits: the bytes without any field.
		EXPECT_EQ(unlimited.status, B_OK);
		EXPECT_EQ(unlimited.bytes, plain.bytes);
		EXPECT_EQ(unlimited.exceeded, "");
		if (c.exceeded == nullptr) {
			EXPECT_EQ(limited.status, B_OK);
			EXPECT_EQ(limited.bytes, plain.bytes);
			EXPECT_EQ(limited.exceeded, "");
		} else {
			EXPECT_EQ(limited.status, B_LIMIT_REACHED);
			EXPECT_TRUE(limited.bytes.empty());
			EXPECT_EQ(limited.exceeded, c.exceeded);
		}
	}
}

// An image larger than its screen meets the pixel limit by its own size.
TEST(GifLimits, AnImageOverTheLimitOnASmallScreen)
{
	GifBytes gif;
	gif.Screen(2, 2, {{0, 0, 0}, {255, 255, 255}});
	gif.Image(0, 0, 8, 8, std::vector<uint8>(64, 1)).Trailer();
	for (Route route : {GifToBitmapWithLimits, GifToAnimatedBitmapWithLimits}) {
		Outcome limited = Translated(route, gif.Bytes(), 63, 0);
		EXPECT_EQ(limited.status, B_LIMIT_REACHED);
		EXPECT_TRUE(limited.bytes.empty());
		EXPECT_EQ(limited.exceeded, B_TRANSLATION_MAX_PIXELS);
		EXPECT_EQ(Translated(route, gif.Bytes(), 64, 0).status, B_OK);
	}
}

// A stream that cannot seek: the kmed writer holds the frames and writes the
// same bytes as when it reads the file twice.
class UnseekableStream : public TestStream {
public:
	using TestStream::TestStream;
	off_t Seek(off_t, uint32) override { return B_NOT_ALLOWED; }
};

TEST(GifLimits, KmedBytesAreTheSameWhetherTheFramesAreHeldOrReadTwice)
{
	std::vector<std::vector<uint8>> inputs = {ThreeImages()};
	for (const char* name : {"ckeditor-omg-smile.gif", "dijit-loading.gif",
			 "apache-doc-interlaced.gif", "cmake-logo.gif"})
		inputs.push_back(ReadFileBytes(SourcePath(std::string("tests/fixtures/gif/") + name)));
	// Cut short in its last image: the same failure, nothing written.
	std::vector<uint8> cut = inputs[1];
	cut.resize(cut.size() - 40);
	inputs.push_back(cut);
	for (size_t i = 0; i < inputs.size(); i++) {
		SCOPED_TRACE(i);
		ASSERT_FALSE(inputs[i].empty());
		TestStream seekable(inputs[i]);
		TestStream twice;
		status_t readTwice = GifToAnimatedBitmap(&seekable, &twice);
		UnseekableStream unseekable(inputs[i]);
		TestStream held;
		status_t readOnce = GifToAnimatedBitmap(&unseekable, &held);
		EXPECT_EQ(readTwice, readOnce);
		EXPECT_EQ(twice.Data(), held.Data());
		if (i + 1 == inputs.size()) {
			EXPECT_NE(readTwice, B_OK);
			EXPECT_TRUE(twice.Data().empty());
		} else {
			EXPECT_EQ(readTwice, B_OK);
		}
	}
}

// The kmed writer with the destination thrown away on a failure
// (B_TRANSLATOR_EXT_DISCARDED_ON_FAILURE) against the one that reads the
// file first: the status of every outcome, the bytes of every success.
struct KmedRun {
	status_t status;
	std::vector<uint8> bytes;
	uint64 decodes;  // images decoded, by either decoder
};

KmedRun KmedOf(const std::vector<uint8>& input, bool discarded, bool seekableDestination,
	int64 maxFrames, int failingWrite)
{
	TestStream source(input);
	TestStream seekable;
	UnseekableStream unseekable;
	TestStream* destination = seekableDestination ? &seekable : &unseekable;
	if (failingWrite > 0)
		destination->FailWrite(failingWrite, B_IO_ERROR);
	BMessage settings;
	settings.AddInt64(B_TRANSLATION_MAX_FRAMES, maxFrames);
	if (discarded)
		settings.AddBool(B_TRANSLATOR_EXT_DISCARDED_ON_FAILURE, true);
	const GifDecodeCounts before = GifDecodeCountsForTesting();
	status_t status = GifToAnimatedBitmapWithLimits(&source, destination, &settings);
	const GifDecodeCounts after = GifDecodeCountsForTesting();
	return {status, destination->Data(), after.own + after.giflib - before.own - before.giflib};
}

TEST(GifLimits, KmedInOneReadingHasTheOutcomeOfTwo)
{
	struct Case {
		std::string name;
		std::vector<uint8> input;
		int64 maxFrames = 0;
		int failingWrite = 0;
	};
	std::vector<Case> cases = {{"three images", ThreeImages()}};
	for (const char* name : {"ckeditor-omg-smile.gif", "dijit-loading.gif",
			 "apache-doc-interlaced.gif", "cmake-logo.gif"})
		cases.push_back(
			{name, ReadFileBytes(SourcePath(std::string("tests/fixtures/gif/") + name))});
	const std::vector<uint8> animation = cases[2].input;
	ASSERT_FALSE(animation.empty());
	// Cut short in its last image, with and without a failed write before.
	std::vector<uint8> cut(animation.begin(), animation.end() - 40);
	cases.push_back({"cut short", cut});
	cases.push_back({"cut short, a write fails first", cut, 0, 2});
	// Damaged in the middle of the animation, wherever that leads.
	for (size_t at : {animation.size() / 3, animation.size() / 2, animation.size() * 2 / 3}) {
		std::vector<uint8> damaged = animation;
		damaged[at] ^= 0x55;
		cases.push_back({"damaged at " + std::to_string(at), damaged});
		cases.push_back({"damaged at " + std::to_string(at) + ", a write fails", damaged, 0, 3});
	}
	// The frame limit met at the third image, after frames were written.
	cases.push_back({"frame limit", ThreeImages(), 2});
	cases.push_back({"frame limit, a write fails first", ThreeImages(), 2, 2});
	for (int write = 1; write <= 7; write++)
		cases.push_back({"write " + std::to_string(write) + " fails", ThreeImages(), 0, write});
	int succeeded = 0;
	int failed = 0;
	for (bool own : {true, false}) {
		UseOwnLzwDecoderForTesting(own);
		for (const Case& c : cases) {
			SCOPED_TRACE(c.name + (own ? "" : ", giflib alone"));
			KmedRun twice = KmedOf(c.input, false, true, c.maxFrames, c.failingWrite);
			KmedRun once = KmedOf(c.input, true, true, c.maxFrames, c.failingWrite);
			EXPECT_EQ(once.status, twice.status);
			// A destination that cannot seek gets what it got before, bytes
			// and all.
			KmedRun stream = KmedOf(c.input, true, false, c.maxFrames, c.failingWrite);
			KmedRun streamBefore = KmedOf(c.input, false, false, c.maxFrames, c.failingWrite);
			EXPECT_EQ(stream.status, twice.status);
			EXPECT_EQ(stream.bytes, streamBefore.bytes);
			if (twice.status == B_OK) {
				succeeded++;
				EXPECT_EQ(once.bytes, twice.bytes);
				// One decode per image, where two readings make two.
				EXPECT_EQ(twice.decodes, 2 * once.decodes);
				EXPECT_GT(once.decodes, 0u);
			} else {
				failed++;
			}
		}
	}
	UseOwnLzwDecoderForTesting(true);
	EXPECT_GE(succeeded, 10);
	EXPECT_GE(failed, 10);
}

// The memory in use, as far as the C library's allocator can tell.
size_t MemoryInUse()
{
	struct mallinfo2 info = mallinfo2();
	return info.uordblks + info.hblkhd;
}

// A destination that notes the most memory in use at any of its writes.
class PeakStream : public TestStream {
public:
	ssize_t Write(const void* buffer, size_t size) override
	{
		fPeak = std::max(fPeak, MemoryInUse());
		return TestStream::Write(buffer, size);
	}
	size_t fPeak = 0;
};

// Twenty 256 x 256 frames: holding every frame's indices would take 1.3 MB
// beside the 256 KiB pixel buffer of the frame being written.
TEST(GifLimits, KmedWriterHoldsOneFrameAtATime)
{
	if (MemoryInUse() == 0)
		GTEST_SKIP() << "this allocator does not tell the memory in use";
	const uint16 side = 256;
	std::vector<GiflibFrame> frames(20);
	for (size_t f = 0; f < frames.size(); f++) {
		frames[f].width = side;
		frames[f].height = side;
		frames[f].raster.resize(size_t(side) * side);
		for (size_t p = 0; p < frames[f].raster.size(); p++)
			frames[f].raster[p] = uint8((p * 7 + f * 13 + p / side) & 3);
	}
	std::vector<uint8> gif
		= WriteWithGiflib(side, side, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, frames);
	frames.clear();
	frames.shrink_to_fit();

	TestStream source(gif);
	PeakStream destination;
	destination.Data();
	// The destination grows to the whole output (20 x 256 KiB): reserve it
	// first, so that only the writer's own memory changes.
	destination.WriteAt(off_t(20) * (32 + 8 + 4 * side * side) + 4096, "", 1);
	destination.Seek(0, SEEK_SET);
	size_t before = MemoryInUse();
	ASSERT_EQ(GifToAnimatedBitmap(&source, &destination), B_OK);
	size_t frameIndices = size_t(side) * side;
	size_t framePixels = 4 * frameIndices;
	EXPECT_LT(destination.fPeak - before, framePixels + 3 * frameIndices);
}

}  // namespace
