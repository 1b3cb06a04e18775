// The composed-frames writer byte for byte: every disposal on a small screen,
// what stays written when a write fails, the failures that write nothing,
// real files as recorded, and the memory it holds.
#include <malloc.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GifBytes.h"
#include "GifTestSupport.h"
#include "GifToComposedFrames.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"

namespace {

const std::vector<Rgb> kMap = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {10, 20, 30}};

// A 3 x 3 screen and five images: one covering it (left in place), one with
// a transparent index restored after it, one partly off the screen cleared
// after it, an interlaced column stored in rows 0, 2, 1, and one wholly off
// the screen that clears nothing.
GifBytes& FirstThreeImages(GifBytes& gif)
{
	return gif.Screen(3, 3, kMap)
		.Control(0x04, 10, 0)
		.Image(0, 0, 3, 3, std::vector<uint8>(9, 0))
		.Control(0x0D, 20, 3)
		.Image(1, 0, 2, 2, {1, 3, 3, 1})
		.Control(0x08, 30, 0)
		.Image(2, 2, 2, 2, {2, 2, 2, 2});
}

std::vector<uint8> FiveImages()
{
	GifBytes gif;
	FirstThreeImages(gif)
		.Control(0x00, 40, 0)
		.Image(0, 0, 1, 3, {3, 1, 2}, {{}, true})
		.Control(0x08, 5, 0)
		.Image(5, 5, 1, 1, {1})
		.Trailer();
	return gif.Bytes();
}

constexpr size_t kFrameBytes = 12 + 32 + 4 * 3 * 3;

struct Composed {
	status_t status = B_ERROR;
	std::vector<uint8> out;
	int writes = 0;
};

Composed Compose(BPositionIO* source, BMessage* extension = nullptr, int failingWrite = 0)
{
	TestStream destination;
	if (failingWrite != 0)
		destination.FailWrite(failingWrite, B_IO_ERROR);
	Composed composed;
	composed.status = GifToComposedFrames(source, &destination, extension);
	composed.out = destination.Data();
	composed.writes = destination.WriteCount();
	return composed;
}

Composed Compose(const std::vector<uint8>& gif, BMessage* extension = nullptr, int failingWrite = 0)
{
	TestStream source(gif);
	return Compose(&source, extension, failingWrite);
}

// 64-bit FNV-1a of the bytes, to pin a long output.
uint64 Digest(const std::vector<uint8>& bytes)
{
	uint64 hash = 0xCBF29CE484222325;
	for (uint8 byte : bytes)
		hash = (hash ^ byte) * 0x100000001B3;
	return hash;
}

class UnseekableStream : public TestStream {
public:
	using TestStream::TestStream;
	off_t Seek(off_t, uint32) override { return B_NOT_ALLOWED; }
};

TEST(GifComposedFrames, EveryDisposalByteForByte)
{
	BMessage details;
	Composed composed = Compose(FiveImages(), &details);
	ASSERT_EQ(composed.status, B_OK);
	ASSERT_EQ(composed.out.size(), 48 + 5 * kFrameBytes);
	EXPECT_EQ(Hex(composed.out, 0, 48),
		"6B 6D 65 64 00 00 00 30 00 00 00 00 00 00 00 00 40 00 00 00 40 00 00 00 "
		"00 00 00 0C 00 00 20 08 00 00 00 FF 00 00 00 00 64 00 00 00 05 00 00 00");
	const char* screens[]
		= {"000|000|000", "010|001|000", "000|000|002", "300|200|10.", "300|200|10."};
	const char* times[] = {"0A", "1E", "3C", "64", "69"};
	for (size_t i = 0; i < 5; i++) {
		SCOPED_TRACE(i);
		size_t at = 48 + i * kFrameBytes;
		EXPECT_EQ(Hex(composed.out, at, 12),
			std::string("6B 66 72 6D 00 00 00 0C 00 00 00 ") + times[i]);
		// Every frame is the whole screen at (0, 0).
		EXPECT_EQ(Hex(composed.out, at + 12, 32),
			"62 69 74 73 00 00 00 00 00 00 00 00 40 00 00 00 "
			"40 00 00 00 00 00 00 0C 00 00 20 08 00 00 00 24");
		EXPECT_EQ(Grid(composed.out, at + 44, 3, 3, kMap), screens[i]);
	}
	int32 disposal = -1;
	EXPECT_EQ(details.FindInt32(B_TRANSLATOR_EXT_FRAME_DISPOSAL, 1, &disposal), B_OK);
	EXPECT_EQ(disposal, 3);
}

TEST(GifComposedFrames, AFailedWriteKeepsWhatCameBefore)
{
	const std::vector<uint8> gif = FiveImages();
	Composed whole = Compose(gif);
	ASSERT_EQ(whole.status, B_OK);
	// The header, then per frame its chunk, bitmap header and pixels.
	ASSERT_EQ(whole.writes, 1 + 5 * 3);
	const size_t pieces[] = {12, 32, 36};
	size_t before = 48;
	for (int failing = 1; failing <= whole.writes; failing++) {
		SCOPED_TRACE(failing);
		Composed cut = Compose(gif, nullptr, failing);
		EXPECT_EQ(cut.status, B_IO_ERROR);
		EXPECT_EQ(cut.writes, failing);
		size_t kept = failing == 1 ? 0 : before;
		EXPECT_EQ(cut.out, std::vector<uint8>(whole.out.begin(), whole.out.begin() + kept));
		if (failing > 1)
			before += pieces[(failing - 2) % 3];
	}
}

TEST(GifComposedFrames, AFailureInALaterImageWritesNothing)
{
	GifBytes noTrailer;
	FirstThreeImages(noTrailer);
	GifBytes cutInThird;
	FirstThreeImages(cutInThird);
	std::vector<uint8> cut = cutInThird.Bytes();
	cut.resize(cut.size() - 3);
	BMessage twoFrames;
	twoFrames.AddInt64(B_TRANSLATION_MAX_FRAMES, 2);
	BMessage smallFrames;
	smallFrames.AddInt64(B_TRANSLATION_MAX_PIXELS, 9);
	GifBytes large;
	large.Screen(3, 3, kMap)
		.Image(0, 0, 1, 1, {1})
		.Image(0, 0, 4, 3, std::vector<uint8>(12, 1))
		.Trailer();
	struct Case {
		const char* name;
		std::vector<uint8> gif;
		BMessage* extension;
		status_t status;
		const char* limit;
	};
	const Case cases[] = {
		{"no trailer after the third image", noTrailer.Bytes(), nullptr, B_ILLEGAL_DATA, nullptr},
		{"cut short in the third image", cut, nullptr, B_ILLEGAL_DATA, nullptr},
		{"more images than the frame limit", FiveImages(), &twoFrames, B_LIMIT_REACHED,
			B_TRANSLATION_MAX_FRAMES},
		{"the second image over the pixel limit", large.Bytes(), &smallFrames, B_LIMIT_REACHED,
			B_TRANSLATION_MAX_PIXELS},
	};
	for (const Case& each : cases) {
		SCOPED_TRACE(each.name);
		Composed composed = Compose(each.gif, each.extension);
		EXPECT_EQ(composed.status, each.status);
		EXPECT_EQ(composed.writes, 0);
		const char* limit = nullptr;
		if (each.limit != nullptr) {
			EXPECT_EQ(each.extension->FindString(B_TRANSLATION_LIMIT_EXCEEDED, &limit), B_OK);
			EXPECT_STREQ(limit, each.limit);
		}
	}
	// A source that cannot be read twice is read once and refused.
	UnseekableStream once(FiveImages());
	Composed unseekable = Compose(&once);
	EXPECT_EQ(unseekable.status, B_IO_ERROR);
	EXPECT_EQ(unseekable.writes, 0);
}

TEST(GifComposedFrames, RealFilesAsRecorded)
{
	struct Case {
		const char* file;
		status_t status;
		size_t size;
		uint64 digest;
	};
	const Case cases[] = {
		{"tests/fixtures/gif/dijit-loading.gif", B_OK, 9440, 14332808325252250795u},
		{"fuzz/corpus/wicket/sample-animated.gif", B_OK, 9440, 326083573873948481u},
		{"fuzz/corpus/wicket/image-off-the-screen.gif", B_OK, 9440, 11807848493742540945u},
		{"tests/fixtures/gif/apache-doc-interlaced.gif", B_OK, 1116, 7368031780843838826u},
		// giflib refuses an image without width.
		{"fuzz/corpus/wicket/zero-width-frame.gif", B_NO_TRANSLATOR, 0, 0xCBF29CE484222325},
	};
	for (const Case& each : cases) {
		SCOPED_TRACE(each.file);
		Composed composed = Compose(ReadFileBytes(SourcePath(each.file)));
		EXPECT_EQ(composed.status, each.status);
		EXPECT_EQ(composed.out.size(), each.size);
		EXPECT_EQ(Digest(composed.out), each.digest);
	}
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

// Twenty 256 x 256 frames restoring the screen after each: the writer holds
// the screen and its saved copy (256 KiB each), not the twenty frames
// (5 MiB) nor a frame's pixels beside them.
TEST(GifComposedFrames, HoldsTheScreenNotTheFrames)
{
	if (MemoryInUse() == 0)
		GTEST_SKIP() << "this allocator does not tell the memory in use";
	const uint16 side = 256;
	GifBytes gif;
	gif.Screen(side, side, kMap);
	for (size_t f = 0; f < 20; f++) {
		std::vector<uint8> raster(size_t(side) * side);
		for (size_t p = 0; p < raster.size(); p++)
			raster[p] = uint8((p * 7 + f * 13 + p / side) & 3);
		gif.Control(0x0C, 10, 0).Image(0, 0, side, side, raster);
	}
	gif.Trailer();
	// A plain memory source: a TestStream's record of its reads would grow.
	BMemoryIO source(static_cast<const void*>(gif.Bytes().data()), gif.Bytes().size());
	PeakStream destination;
	const size_t screenBytes = 4 * size_t(side) * side;
	// The destination grows to the whole output: reserve it first, so that
	// only the writer's own memory changes.
	destination.WriteAt(off_t(20) * (12 + 32 + screenBytes) + 4096, "", 1);
	destination.Seek(0, SEEK_SET);
	size_t before = MemoryInUse();
	ASSERT_EQ(GifToComposedFrames(&source, &destination, nullptr), B_OK);
	EXPECT_LT(destination.fPeak - before, 2 * screenBytes + screenBytes / 2);
}

}  // namespace
