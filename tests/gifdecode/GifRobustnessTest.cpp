// Bad and hostile input: every truncation, read errors, claims far beyond
// the data, thousands of frames, and several threads at once.
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "GifBytes.h"
#include "GifTestSupport.h"
#include "GifToAnimatedBitmap.h"
#include "GifToBitmap.h"
#include "TestStream.h"

namespace {

const std::vector<Rgb> kMap = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {10, 20, 30}};

// Two images, a control block, a comment, an interlaced local-map image.
std::vector<uint8> SmallFixture()
{
	GifBytes gif;
	gif.Screen(4, 3, kMap)
		.Comment("fixture")
		.Control(0x01, 5, 3)
		.Image(0, 0, 4, 3, {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 3, 3})
		.Image(1, 1, 2, 2, {1, 0, 0, 1}, {kMap, true})
		.Trailer();
	return gif.Bytes();
}

using Decoder = status_t (*)(BPositionIO*, BPositionIO*);

TEST(GifRobustness, EveryTruncationIsIllegalDataWithNothingWritten)
{
	std::vector<uint8> file = SmallFixture();
	for (Decoder decode : {GifToBitmap, GifToAnimatedBitmap}) {
		for (size_t length = 0; length < file.size(); length++) {
			TestStream source(std::vector<uint8>(file.begin(), file.begin() + long(length)));
			TestStream destination;
			EXPECT_EQ(decode(&source, &destination), B_ILLEGAL_DATA) << "cut at " << length;
			EXPECT_EQ(destination.WriteCount(), 0) << "cut at " << length;
		}
		TestStream source(file);
		TestStream destination;
		EXPECT_EQ(decode(&source, &destination), B_OK);
	}
}

// A stream's read error under giflib is reported as a failed read, whichever
// read it hits.
TEST(GifRobustness, ReadErrorAtEveryReadIsIllegalData)
{
	std::vector<uint8> file = SmallFixture();
	TestStream probe(file);
	TestStream sink;
	ASSERT_EQ(GifToBitmap(&probe, &sink), B_OK);
	int reads = probe.ReadCount();
	ASSERT_GT(reads, 5);
	for (Decoder decode : {GifToBitmap, GifToAnimatedBitmap}) {
		for (int failing = 1; failing <= reads; failing++) {
			TestStream source(file);
			source.FailRead(failing, B_IO_ERROR);
			TestStream destination;
			EXPECT_EQ(decode(&source, &destination), B_ILLEGAL_DATA) << "read " << failing;
			EXPECT_EQ(destination.WriteCount(), 0);
		}
	}
}

// An image descriptor claiming 65535 x 65535 pixels in a file of a few dozen
// bytes: nothing is sized by the claim, the data runs out, the file is cut
// short.
TEST(GifRobustness, HugeClaimInATinyFile)
{
	GifBytes gif;
	gif.Screen(4, 4, kMap).Raw({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
	std::vector<uint8> lzw = GifBytes::Lzw({1, 2, 3, 1, 2, 3});
	lzw.pop_back();  // no terminator: the data simply ends
	gif.Raw(lzw);
	ASSERT_LT(gif.Bytes().size(), 64u);
	for (Decoded result : {DecodeBits(gif.Bytes()), DecodeKmed(gif.Bytes())}) {
		EXPECT_EQ(result.status, B_ILLEGAL_DATA);
		EXPECT_TRUE(result.out.empty());
	}

	// The same claim with the data ended properly: too few pixels.
	GifBytes ended;
	ended.Screen(4, 4, kMap)
		.Raw({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00})
		.Raw(GifBytes::Lzw({1, 2, 3}))
		.Trailer();
	for (Decoded result : {DecodeBits(ended.Bytes()), DecodeKmed(ended.Bytes())}) {
		EXPECT_EQ(result.status, B_ILLEGAL_DATA);
		EXPECT_TRUE(result.out.empty());
	}
}

TEST(GifRobustness, ThousandsOfFrames)
{
	const uint32 count = 5000;
	GifBytes gif;
	gif.Screen(2, 1, kMap);
	for (uint32 i = 0; i < count; i++)
		gif.Control(0x01, 1, 0).Image(uint16(i % 2), 0, 1, 1, {uint8(1 + i % 3)});
	gif.Trailer();

	Decoded bits = DecodeBits(gif.Bytes());
	ASSERT_EQ(bits.status, B_OK);
	// Frame 4998 (index 1 at x 0) and 4999 (index 2 at x 1) were last.
	EXPECT_EQ(Grid(bits.out, 32, 2, 1, kMap), "12");

	Decoded kmed = DecodeKmed(gif.Bytes());
	ASSERT_EQ(kmed.status, B_OK);
	EXPECT_EQ(Hex(kmed.out, 44, 4), "88 13 00 00");
	EXPECT_EQ(kmed.out.size(), 48 + size_t(count) * (12 + 32 + 4));
	size_t last = 48 + size_t(count - 1) * 48;
	EXPECT_EQ(Hex(kmed.out, last + 8, 4), "00 00 13 88");  // time 5000
}

TEST(GifRobustness, ReadsFromTheCurrentPosition)
{
	std::vector<uint8> file = SmallFixture();
	std::vector<uint8> padded(7, 0xAA);
	for (uint8 byte : file)
		padded.push_back(byte);
	TestStream source(padded);
	source.Seek(7, SEEK_SET);
	TestStream destination;
	EXPECT_EQ(GifToBitmap(&source, &destination), B_OK);
	EXPECT_EQ(destination.Data(), DecodeBits(file).out);
}

// Each thread decodes its own kind of file over and over; every call must
// report its own outcome, never another thread's.
TEST(GifRobustness, ThreadsKeepTheirOwnErrors)
{
	std::vector<uint8> good = SmallFixture();
	std::vector<uint8> cut(good.begin(), good.end() - 5);
	GifBytes wrong;
	wrong.Screen(2, 2, kMap).Raw({0x99});
	GifBytes zero;
	zero.Screen(2, 2, kMap).Image(0, 0, 0, 3, {}).Trailer();

	struct Job {
		std::vector<uint8> file;
		status_t status;
	};
	const std::vector<Job> jobs = {{good, B_OK}, {cut, B_ILLEGAL_DATA},
		{wrong.Bytes(), B_NO_TRANSLATOR}, {zero.Bytes(), B_NO_TRANSLATOR}};
	std::atomic<int> mismatches{0};
	std::vector<std::thread> threads;
	for (size_t t = 0; t < 8; t++) {
		threads.emplace_back([&, t] {
			const Job& job = jobs[t % jobs.size()];
			for (int round = 0; round < 300; round++) {
				Decoder decode = round % 2 == 0 ? GifToBitmap : GifToAnimatedBitmap;
				BMemoryIO source(static_cast<const void*>(job.file.data()), job.file.size());
				BMallocIO destination;
				if (decode(&source, &destination) != job.status)
					mismatches++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
