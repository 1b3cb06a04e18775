// Our LZW encoder against giflib's EGifPutLine: the same indices written
// both ways through GifWriter give the same bytes, the same result for every
// row and the same giflib code, whole and on a stream that fills up at any
// byte.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataIO.h"
#include "GifWriter.h"

namespace {

// A memory stream that holds at most limit bytes: a write past it is cut
// short, and one that can write nothing fails.
class FillingStream : public BMallocIO {
public:
	explicit FillingStream(size_t limit) :
		fLimit(limit)
	{
	}
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
	{
		if (size_t(position) >= fLimit)
			return B_DEVICE_FULL;
		return BMallocIO::WriteAt(position, buffer, std::min(size, fLimit - size_t(position)));
	}

private:
	size_t fLimit;
};

struct Picture {
	std::string name;
	int bitsPerPixel;  // of the colour table
	uint32 width;
	uint32 height;
	std::vector<uint8> indices;
};

// What writing the picture gave: the bytes, the first row that failed
// (height when none), the recorded code and the result of the close.
struct Written {
	std::vector<uint8> bytes;
	uint32 failedRow = 0;
	int error = 0;
	bool closed = false;
};

bool operator==(const Written& a, const Written& b)
{
	return a.bytes == b.bytes && a.failedRow == b.failedRow && a.error == b.error
		&& a.closed == b.closed;
}

std::ostream& operator<<(std::ostream& out, const Written& w)
{
	return out << w.bytes.size() << " bytes, row " << w.failedRow << " failed, code " << w.error
			   << ", closed " << w.closed;
}

// The picture as one image, or as two images (the second with a local table
// of one bit less, where there is room) to see that giflib goes on after our
// data as after its own.
Written Write(const Picture& picture, bool ours, size_t limit, bool twoImages = false,
	GifLzwEncoder::ClearPolicy policy = GifLzwEncoder::ClearPolicy::kWhenFull)
{
	FillingStream stream(limit);
	GifWriter writer;
	Written result;
	if (!writer.Open(&stream)) {
		result.error = writer.Error();
		return result;
	}
	GifFileType* gif = writer.Handle();
	ColorMapObject* screen = GifMakeMapObject(1 << picture.bitsPerPixel, nullptr);
	const int localBits = std::max(1, picture.bitsPerPixel - 1);
	ColorMapObject* local = GifMakeMapObject(1 << localBits, nullptr);
	for (int i = 0; i < screen->ColorCount; i++)
		screen->Colors[i] = GifColorType{uint8(i), uint8(i * 3), uint8(255 - i)};
	const int w = int(picture.width);
	const int h = int(picture.height);
	bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, screen) == GIF_OK && !writer.Failed();
	const int images = twoImages ? 2 : 1;
	result.failedRow = picture.height * images;
	std::vector<uint8> row(picture.width);
	for (int image = 0; ok && image < images; image++) {
		ok = EGifPutImageDesc(gif, 0, 0, w, h, false, image == 1 ? local : nullptr) == GIF_OK
			&& !writer.Failed();
		if (ok && ours)
			writer.StartImageData(-1, policy);
		for (uint32 y = 0; ok && y < picture.height; y++) {
			memcpy(row.data(), picture.indices.data() + size_t(y) * w, w);
			ok = ours ? writer.PutLine(row.data(), picture.width)
					  : EGifPutLine(gif, row.data(), w) == GIF_OK && !writer.Failed();
			if (!ok)
				result.failedRow = uint32(image) * picture.height + y;
		}
	}
	if (!ok)
		writer.NoteFailure();
	result.closed = writer.Close();
	result.error = writer.Error();
	result.bytes.assign(static_cast<const uint8*>(stream.Buffer()),
		static_cast<const uint8*>(stream.Buffer()) + stream.BufferLength());
	GifFreeMapObject(screen);
	GifFreeMapObject(local);
	return result;
}

Picture Make(std::string name, int bits, uint32 width, uint32 height,
	const std::function<uint8(uint32 x, uint32 y, std::mt19937&)>& pixel)
{
	Picture picture{std::move(name), bits, width, height, {}};
	std::mt19937 random(width * 31 + height + uint32(bits));
	picture.indices.resize(size_t(width) * height);
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++)
			picture.indices[size_t(y) * width + x] = pixel(x, y, random);
	}
	return picture;
}

uint8 Noise(std::mt19937& random, int bits)
{
	return uint8(random() & ((1u << bits) - 1));
}

// Code sizes 1 ... 8 (a 1-bit table still codes with 2 bits); full tables
// and their clear codes (noise fills the table within a few thousand
// pixels); long runs, whose codes grow to 12 bits without a reset; indices
// beyond the table, which giflib masks; widths of one pixel and of the
// largest GIF.
std::vector<Picture> Pictures()
{
	std::vector<Picture> pictures;
	for (int bits = 1; bits <= 8; bits++) {
		pictures.push_back(Make("noise" + std::to_string(bits), bits, 97, 83,
			[bits](uint32, uint32, std::mt19937& r) { return Noise(r, bits); }));
	}
	pictures.push_back(Make("runs", 8, 640, 480,
		[](uint32 x, uint32 y, std::mt19937&) { return uint8((x / 37 + y / 23) & 0xFF); }));
	pictures.push_back(
		Make("flat", 2, 1000, 1000, [](uint32, uint32, std::mt19937&) { return 1; }));
	pictures.push_back(Make("beyond the table", 3, 50, 40,
		[](uint32, uint32, std::mt19937& r) { return uint8(r()); }));
	pictures.push_back(Make("photo-like", 8, 200, 150,
		[](uint32 x, uint32 y, std::mt19937& r) { return uint8((x + y) / 3 + (r() & 3)); }));
	pictures.push_back(Make("one pixel", 1, 1, 1, [](uint32, uint32, std::mt19937&) { return 1; }));
	pictures.push_back(Make("one column", 4, 1, 700,
		[](uint32, uint32 y, std::mt19937&) { return uint8(y % 7); }));
	pictures.push_back(Make("widest", 8, 65535, 2,
		[](uint32 x, uint32, std::mt19937& r) { return uint8(x % 5 == 0 ? r() : x >> 8); }));
	return pictures;
}

TEST(GifLzwEncoderTest, WritesWhatEGifPutLineWrites)
{
	for (const Picture& picture : Pictures()) {
		SCOPED_TRACE(picture.name);
		for (bool twoImages : {false, true}) {
			Written theirs = Write(picture, false, SIZE_MAX, twoImages);
			Written ours = Write(picture, true, SIZE_MAX, twoImages);
			ASSERT_EQ(theirs.error, 0);
			ASSERT_EQ(ours, theirs);
		}
	}
}

// A stream that fills at any byte: what is written, the row that fails and
// the code are giflib's. The pictures of up to 50,000 pixels are cut at every
// byte of their first 1400 (headers and the first blocks) and of their last
// 600 (the last blocks, the part block, the end block and the trailer), and
// at 60 places between; the larger at every byte of their last 20 and at 8
// places before.
TEST(GifLzwEncoderTest, FailsWhereEGifPutLineFails)
{
	for (const Picture& picture : Pictures()) {
		SCOPED_TRACE(picture.name);
		const size_t total = Write(picture, false, SIZE_MAX, true).bytes.size();
		const bool small = picture.indices.size() <= 50000;
		const size_t step = total / (small ? 60 : 8);
		std::vector<size_t> limits;
		for (size_t limit = 0; limit <= total; limit++) {
			if ((small && (limit < 1400 || limit + 600 >= total)) || limit + 20 >= total
				|| limit % step == 0)
				limits.push_back(limit);
		}
		for (size_t limit : limits) {
			SCOPED_TRACE(limit);
			Written theirs = Write(picture, false, limit, true);
			Written ours = Write(picture, true, limit, true);
			ASSERT_EQ(ours, theirs);
		}
	}
}

// More pixels than the image has left are refused as giflib refuses them.
// giflib's decoding of a GIF in memory: the first image's indices.
std::vector<uint8> DecodedIndices(const std::vector<uint8>& bytes)
{
	struct Reading {
		const std::vector<uint8>* bytes;
		size_t at;
	} reading{&bytes, 0};
	auto read = [](GifFileType* gif, GifByteType* buffer, int length) {
		auto* r = static_cast<Reading*>(gif->UserData);
		int n = int(std::min(size_t(length), r->bytes->size() - r->at));
		memcpy(buffer, r->bytes->data() + r->at, size_t(n));
		r->at += size_t(n);
		return n;
	};
	int error = 0;
	GifFileType* gif = DGifOpen(&reading, read, &error);
	std::vector<uint8> indices;
	if (gif != nullptr && DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
		const SavedImage& image = gif->SavedImages[0];
		indices.assign(image.RasterBits,
			image.RasterBits + size_t(image.ImageDesc.Width) * image.ImageDesc.Height);
	}
	DGifCloseFile(gif, &error);
	return indices;
}

// The optimizer's clear policy: a full table kept while it pays. On a tiled
// picture the kept table is shorter, and giflib reads every policy's data
// back to the same indices.
TEST(GifLzwEncoderTest, AKeptFullTableIsShorterWhereItPaysAndReadsTheSame)
{
	std::mt19937 random(7);
	std::vector<uint8> tile(64 * 64);
	for (uint8& pixel : tile)
		pixel = Noise(random, 3);
	std::vector<Picture> pictures = Pictures();
	pictures.push_back(Make("tiled noise", 3, 256, 256,
		[&](uint32 x, uint32 y, std::mt19937&) { return tile[(y % 64) * 64 + x % 64]; }));
	for (const Picture& picture : pictures) {
		if (picture.indices.size() > 200000)
			continue;
		SCOPED_TRACE(picture.name);
		Written full = Write(picture, true, SIZE_MAX);
		Written kept
			= Write(picture, true, SIZE_MAX, false, GifLzwEncoder::ClearPolicy::kWhenItPays);
		ASSERT_TRUE(kept.closed);
		std::vector<uint8> masked = picture.indices;
		for (uint8& pixel : masked)
			pixel &= uint8((1u << std::max(2, picture.bitsPerPixel)) - 1);
		EXPECT_EQ(DecodedIndices(kept.bytes), masked);
		if (picture.name == "tiled noise") {
			EXPECT_LT(kept.bytes.size(), full.bytes.size());
		}
	}
}

TEST(GifLzwEncoderTest, RefusesPixelsBeyondTheImage)
{
	for (bool ours : {false, true}) {
		BMallocIO stream;
		GifWriter writer;
		ASSERT_TRUE(writer.Open(&stream));
		GifFileType* gif = writer.Handle();
		ColorMapObject* map = GifMakeMapObject(4, nullptr);
		ASSERT_EQ(EGifPutScreenDesc(gif, 4, 2, 8, 0, map), GIF_OK);
		ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr), GIF_OK);
		if (ours)
			writer.StartImageData();
		uint8 row[9] = {1, 2, 3, 0, 1, 2, 3, 0, 1};
		bool put = ours ? writer.PutLine(row, 9) : EGifPutLine(gif, row, 9) == GIF_OK;
		EXPECT_FALSE(put);
		EXPECT_EQ(gif->Error, E_GIF_ERR_DATA_TOO_BIG);
		GifFreeMapObject(map);
	}
}

}  // namespace
