// Our own LZW decoder beside giflib: every file decodes to the same status and
// bytes with it as with giflib alone, to bits and to kmed. Well-formed data
// stays with our decoder to the end; data with an anomaly goes to giflib.
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataIO.h"
#include "GifImageReader.h"
#include "GifTestSupport.h"
#include "GifToBitmap.h"

namespace {

// The codes packed as a decoder reads them: widths from the code size plus
// one, a bit wider when the next free code reaches the width's limit (below
// 12 bits); every code after the first that follows a clear code takes a
// table entry. Then the sub-blocks (255 bytes), cut after keep bytes of
// packed codes when keep is given, and the empty block unless cut.
std::vector<uint8> Pack(uint32 codeSize, const std::vector<uint32>& codes, size_t keep = SIZE_MAX,
	bool terminate = true)
{
	const uint32 clear = 1u << codeSize;
	uint32 width = codeSize + 1;
	uint32 nextFree = clear + 2;
	bool first = true;
	std::vector<uint8> packed;
	uint64 accumulator = 0;
	uint32 bits = 0;
	for (uint32 code : codes) {
		accumulator |= uint64(code) << bits;
		bits += width;
		while (bits >= 8) {
			packed.push_back(uint8(accumulator));
			accumulator >>= 8;
			bits -= 8;
		}
		if (code == clear) {
			width = codeSize + 1;
			nextFree = clear + 2;
			first = true;
		} else if (first) {
			first = false;
		} else if (nextFree < 4096) {
			nextFree++;
			if (nextFree == (1u << width) && width < 12)
				width++;
		}
	}
	if (bits > 0)
		packed.push_back(uint8(accumulator));
	if (keep < packed.size())
		packed.resize(keep);
	std::vector<uint8> data{uint8(codeSize)};
	for (size_t offset = 0; offset < packed.size(); offset += 255) {
		const size_t count = std::min<size_t>(255, packed.size() - offset);
		data.push_back(uint8(count));
		data.insert(data.end(), packed.begin() + offset, packed.begin() + offset + count);
	}
	if (terminate)
		data.push_back(0);
	return data;
}

std::vector<Rgb> Map(size_t count)
{
	std::vector<Rgb> map;
	for (size_t i = 0; i < count; i++)
		map.push_back(Rgb{uint8(i), uint8(255 - i), uint8(i * 7)});
	return map;
}

// One image of width x height whose data is given whole (code size byte,
// blocks, terminator), with a trailer.
std::vector<uint8> WithData(uint16 width, uint16 height, size_t colors,
	const std::vector<uint8>& data, bool trailer = true)
{
	GifBytes gif;
	gif.Screen(width, height, Map(colors));
	gif.Raw({0x2C, 0, 0, 0, 0, uint8(width), uint8(width >> 8), uint8(height), uint8(height >> 8),
		0x00});
	gif.Raw(data);
	if (trailer)
		gif.Trailer();
	return gif.Bytes();
}

struct Outcome {
	Decoded bits;
	Decoded kmed;
	GifDecodeCounts counts;  // of the decodes with our decoder on
};

Outcome DecodeBothWays(const std::vector<uint8>& gif, Outcome* giflibAlone)
{
	Outcome ours;
	const GifDecodeCounts before = GifDecodeCountsForTesting();
	ours.bits = DecodeBits(gif);
	ours.kmed = DecodeKmed(gif);
	const GifDecodeCounts after = GifDecodeCountsForTesting();
	ours.counts = GifDecodeCounts{after.own - before.own, after.giflib - before.giflib};
	UseOwnLzwDecoderForTesting(false);
	giflibAlone->bits = DecodeBits(gif);
	giflibAlone->kmed = DecodeKmed(gif);
	UseOwnLzwDecoderForTesting(true);
	return ours;
}

void ExpectSame(const Outcome& ours, const Outcome& theirs)
{
	EXPECT_EQ(ours.bits.status, theirs.bits.status);
	EXPECT_EQ(ours.bits.out, theirs.bits.out);
	EXPECT_EQ(ours.kmed.status, theirs.kmed.status);
	EXPECT_EQ(ours.kmed.out, theirs.kmed.out);
}

std::vector<uint8> Raster(uint32 count, const std::function<uint8(uint32)>& pixel)
{
	std::vector<uint8> raster(count);
	for (uint32 i = 0; i < count; i++)
		raster[i] = pixel(i);
	return raster;
}

// Files giflib writes, each decoded by our decoder alone (both routes, every
// image), to giflib's bytes: noise that fills the table again and again,
// long runs whose strings cross many rows, one column, two-colour tables
// (code size 2), the widest image, interlacing, local tables.
TEST(GifOwnDecoder, WellFormedFilesStayWithOurDecoder)
{
	std::mt19937 random(23);
	struct Case {
		std::string name;
		uint16 width;
		uint16 height;
		std::vector<GiflibFrame> frames;
		size_t colors;
	};
	auto frame = [](uint16 w, uint16 h, std::vector<uint8> raster, bool interlaced = false,
					 std::vector<Rgb> local = {}) {
		GiflibFrame f;
		f.width = w;
		f.height = h;
		f.raster = std::move(raster);
		f.interlaced = interlaced;
		f.localMap = std::move(local);
		return f;
	};
	std::vector<Case> cases;
	cases.push_back({"noise", 211, 157,
		{frame(211, 157, Raster(211 * 157, [&](uint32) { return uint8(random()); }))}, 256});
	cases.push_back({"runs", 300, 200,
		{frame(300, 200, Raster(300 * 200, [](uint32 i) { return uint8(i / 5000); }))}, 256});
	cases.push_back({"one column", 1, 900,
		{frame(1, 900, Raster(900, [](uint32 i) { return uint8(i % 3); }))}, 4});
	cases.push_back({"two colours", 64, 64,
		{frame(64, 64, Raster(64 * 64, [&](uint32) { return uint8(random() & 1); }))}, 2});
	cases.push_back({"widest", 65535, 2,
		{frame(65535, 2,
			Raster(131070, [&](uint32 i) { return uint8(i % 7 ? i >> 10 : random()); }))},
		256});
	cases.push_back({"interlaced and local tables", 40, 30,
		{frame(40, 30, Raster(1200, [](uint32 i) { return uint8(i % 11); }), true),
			frame(20, 10, Raster(200, [&](uint32) { return uint8(random() % 8); }), false, Map(8)),
			frame(17, 23, Raster(391, [](uint32 i) { return uint8(i / 40); }), true, Map(16))},
		16});
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8> gif = WriteWithGiflib(c.width, c.height, Map(c.colors), c.frames);
		Outcome theirs;
		Outcome ours = DecodeBothWays(gif, &theirs);
		ASSERT_EQ(theirs.bits.status, B_OK);
		ExpectSame(ours, theirs);
		// Each route decodes every image at least once.
		EXPECT_EQ(ours.counts.giflib, 0u);
		EXPECT_GE(ours.counts.own, 2 * c.frames.size());
	}
}

// Hand-made data around the edges of what is well formed: what our decoder
// keeps, and what it hands to giflib, decode to giflib's status and bytes.
TEST(GifOwnDecoder, AnomaliesGoToGiflibWithTheSameResult)
{
	// 4 x 2 pixels of a 4-colour table: code size 2, clear 4, end 5.
	struct Case {
		std::string name;
		std::vector<uint8> data;
		bool ours;  // stays with our decoder
	};
	const std::vector<Case> cases = {
		{"well formed", Pack(2, {4, 0, 1, 2, 3, 6, 8, 5}), true},
		{"the code the table is about to get", Pack(2, {4, 1, 6, 6, 2, 3, 0, 5}), true},
		{"codes after the last pixel", Pack(2, {4, 0, 1, 2, 3, 6, 8, 0, 1, 2, 5}), true},
		{"no end code", Pack(2, {4, 0, 1, 2, 3, 6, 8}), true},
		{"a clear code in the middle", Pack(2, {4, 0, 1, 2, 4, 3, 0, 1, 2, 3, 5}), true},
		{"no opening clear code", Pack(2, {0, 1, 2, 3, 6, 8, 5}), true},
		{"a code beyond the table", Pack(2, {4, 0, 1, 9, 3, 5}), false},
		{"the new code right after a clear code", Pack(2, {4, 6, 1, 2, 3, 5}), false},
		{"the end code too soon", Pack(2, {4, 0, 1, 5}), false},
		{"the data ends too soon", Pack(2, {4, 0, 1, 2, 3, 6, 8, 5}, 2), false},
		{"no empty block", Pack(2, {4, 0, 1, 2, 3, 6, 8, 5}, SIZE_MAX, false), false},
		{"a string past the last pixel", Pack(2, {4, 1, 6, 7, 8, 5}), false},
		{"empty data", {2, 0}, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		for (bool trailer : {true, false}) {
			Outcome theirs;
			Outcome ours = DecodeBothWays(WithData(4, 2, 4, c.data, trailer), &theirs);
			ExpectSame(ours, theirs);
			EXPECT_EQ(ours.counts.own > 0, c.ours);
			EXPECT_EQ(ours.counts.giflib > 0, !c.ours);
		}
	}
}

// A table that fills and goes on without a clear code: its codes add
// nothing until one comes, as giflib reads them.
TEST(GifOwnDecoder, AFullTableGoesOnWithoutAClearCode)
{
	// Code size 2: colours 0 ... 3; each code after the first adds an
	// entry, so 4091 codes fill the table to 4096 entries. Then codes of
	// the full table, a clear code, and a few codes of a new table.
	std::vector<uint32> codes{4};
	for (uint32 i = 0; i < 4091; i++)
		codes.push_back(i % 4);
	const std::vector<uint32> after = {2, 4095, 300, 7, 4094, 1, 4, 3, 0, 6, 2};
	codes.insert(codes.end(), after.begin(), after.end());
	codes.push_back(5);
	// Pixels: the 4091 colours; then 2, four codes of two colours each (every
	// code of the table is two colours), 1; after the clear code 3, 0, "30"
	// and 2: 4106 in all.
	std::vector<uint8> data = Pack(2, codes);
	for (uint16 width : {2, 1}) {
		SCOPED_TRACE(width);
		Outcome theirs;
		Outcome ours = DecodeBothWays(WithData(width, uint16(4106 / width), 4, data), &theirs);
		EXPECT_EQ(theirs.bits.status, B_OK);
		ExpectSame(ours, theirs);
		EXPECT_EQ(ours.counts.giflib, 0u);
	}
}

// A file cut at every byte of its image data, and every byte of it changed
// in turn: both ways give the same status and bytes.
TEST(GifOwnDecoder, CutAndDamagedFilesDecodeAsWithGiflib)
{
	std::mt19937 random(5);
	GiflibFrame frame;
	frame.width = 30;
	frame.height = 20;
	frame.raster
		= Raster(600, [&](uint32 i) { return uint8(i % 9 == 0 ? random() % 16 : i / 50); });
	const std::vector<uint8> gif = WriteWithGiflib(30, 20, Map(16), {frame, frame});
	for (size_t length = 0; length < gif.size(); length++) {
		SCOPED_TRACE(length);
		std::vector<uint8> cut(gif.begin(), gif.begin() + length);
		Outcome theirs;
		ExpectSame(DecodeBothWays(cut, &theirs), theirs);
	}
	for (size_t at = 13 + 48; at < gif.size(); at++) {
		SCOPED_TRACE(at);
		std::vector<uint8> damaged = gif;
		damaged[at] ^= uint8(1u << (at % 8));
		Outcome theirs;
		ExpectSame(DecodeBothWays(damaged, &theirs), theirs);
	}
}

// A stream read front to back only: it has no position and reads nowhere
// else, as a pipe. Our decoder's log then keeps the bytes it read.
class PipeStream : public BPositionIO {
public:
	explicit PipeStream(const std::vector<uint8>& bytes) :
		fBytes(bytes)
	{
	}
	ssize_t Read(void* buffer, size_t size) override
	{
		const size_t count = std::min(size, fBytes.size() - fNext);
		memcpy(buffer, fBytes.data() + fNext, count);
		fNext += count;
		return ssize_t(count);
	}
	ssize_t ReadAt(off_t, void*, size_t) override { return B_NOT_ALLOWED; }
	ssize_t WriteAt(off_t, const void*, size_t) override { return B_NOT_ALLOWED; }
	off_t Seek(off_t, uint32) override { return B_NOT_ALLOWED; }
	off_t Position() const override { return B_NOT_ALLOWED; }

private:
	const std::vector<uint8>& fBytes;
	size_t fNext = 0;
};

TEST(GifOwnDecoder, AStreamWithoutAPositionIsHandedOverFromTheLog)
{
	// Three images, the second with a code beyond the table some blocks
	// in: its reads are handed to giflib from the log, and the third is
	// ours again.
	std::mt19937 random(9);
	std::vector<uint8> raster = Raster(2000, [&](uint32) { return uint8(random() % 32); });
	std::vector<uint32> codes{32};
	for (uint32 i = 0; i < 2000; i++)
		codes.push_back(i == 1200 ? 34 + i + 5 : raster[i]);
	codes.push_back(33);
	GifBytes file;
	file.Screen(50, 40, Map(32)).Image(0, 0, 50, 40, raster);
	file.Raw({0x2C, 0, 0, 0, 0, 50, 0, 40, 0, 0x00}).Raw(Pack(5, codes));
	file.Image(0, 0, 50, 40, raster).Trailer();
	const std::vector<uint8>& gif = file.Bytes();
	auto decode = [&](bool own, GifDecodeCounts* counts) {
		UseOwnLzwDecoderForTesting(own);
		PipeStream source(gif);
		BMallocIO destination;
		const GifDecodeCounts before = GifDecodeCountsForTesting();
		Decoded result;
		result.status = GifToBitmap(&source, &destination);
		const GifDecodeCounts after = GifDecodeCountsForTesting();
		UseOwnLzwDecoderForTesting(true);
		*counts = GifDecodeCounts{after.own - before.own, after.giflib - before.giflib};
		const uint8* bytes = static_cast<const uint8*>(destination.Buffer());
		result.out.assign(bytes, bytes + destination.BufferLength());
		return result;
	};
	GifDecodeCounts counts;
	Decoded ours = decode(true, &counts);
	EXPECT_EQ(counts.own, 2u);
	EXPECT_EQ(counts.giflib, 1u);
	Decoded theirs = decode(false, &counts);
	EXPECT_EQ(ours.status, theirs.status);
	EXPECT_EQ(ours.out, theirs.out);
}

// A memory stream whose n-th read throws.
class ThrowingAtRead : public BMemoryIO {
public:
	ThrowingAtRead(const std::vector<uint8>& bytes, int n) :
		BMemoryIO(static_cast<const void*>(bytes.data()), bytes.size()),
		fThrowAt(n)
	{
	}
	ssize_t Read(void* buffer, size_t size) override
	{
		if (++fReads == fThrowAt)
			throw std::runtime_error("read");
		return BMemoryIO::Read(buffer, size);
	}
	int Reads() const { return fReads; }

private:
	int fThrowAt;
	int fReads = 0;
};

// A read that throws during an image's data comes out of the decoder the
// same way, after the same rows, with our decoder as with giflib.
TEST(GifOwnDecoder, AReadThatThrowsComesOutAsWithGiflib)
{
	std::mt19937 random(4);
	GiflibFrame frame;
	frame.width = 40;
	frame.height = 30;
	frame.raster = Raster(1200, [&](uint32) { return uint8(random() % 64); });
	const std::vector<uint8> gif = WriteWithGiflib(40, 30, Map(64), {frame, frame});
	ThrowingAtRead probe(gif, 0);
	BMallocIO sink;
	ASSERT_EQ(GifToBitmap(&probe, &sink), B_OK);
	for (int n = 1; n <= probe.Reads(); n++) {
		SCOPED_TRACE(n);
		std::string outcome[2];
		for (bool own : {true, false}) {
			UseOwnLzwDecoderForTesting(own);
			ThrowingAtRead source(gif, n);
			BMallocIO destination;
			try {
				outcome[own] = "status " + std::to_string(GifToBitmap(&source, &destination));
			} catch (const std::runtime_error&) {
				outcome[own] = "thrown";
			}
			outcome[own] += ", " + std::to_string(destination.BufferLength()) + " bytes";
			UseOwnLzwDecoderForTesting(true);
		}
		EXPECT_EQ(outcome[1], outcome[0]);
	}
}

}  // namespace
