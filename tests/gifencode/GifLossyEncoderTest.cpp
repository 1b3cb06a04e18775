// The lossy LZW coder through GifWriter: what it leaves in the rows (the
// indices it says a decoder shows) is what giflib decodes from its data,
// every pixel within the level's error of the one given, transparent pixels
// kept apart from the colours; level 0 is the exact coder byte for byte; a
// stream that fills up fails the image, never more.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataIO.h"
#include "GifEncodeSupport.h"
#include "GifLossyEncoder.h"
#include "GifWriter.h"

namespace {

// Writes at most limit bytes; beyond that a write fails.
class LimitedStream : public BMallocIO {
public:
	explicit LimitedStream(size_t limit) :
		fLimit(limit)
	{
	}
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
	{
		if (size_t(position) + size > fLimit)
			return B_DEVICE_FULL;
		return BMallocIO::WriteAt(position, buffer, size);
	}

private:
	size_t fLimit;
};

struct Image {
	std::string name;
	int bitsPerPixel;
	int transparentIndex;  // -1 none
	uint32 width;
	uint32 height;
	std::vector<GifColorType> colors;
	std::vector<uint8> indices;
};

struct Coded {
	std::vector<uint8> bytes;
	std::vector<uint8> shown;  // the rows as PutLine left them
	bool ok = false;
};

// lossy < 0: SetLossy is never called.
Coded Code(const Image& image, int32 lossy, size_t limit = SIZE_MAX)
{
	LimitedStream stream(limit);
	Coded coded;
	GifWriter writer;
	if (!writer.Open(&stream))
		return coded;
	GifFileType* gif = writer.Handle();
	ColorMapObject* map = GifMakeMapObject(1 << image.bitsPerPixel, image.colors.data());
	const int w = int(image.width);
	bool ok = EGifPutScreenDesc(gif, w, int(image.height), 8, 0, map) == GIF_OK;
	if (ok && image.transparentIndex >= 0) {
		const GifByteType control[4] = {1, 0, 0, GifByteType(image.transparentIndex)};
		ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
	}
	ok = ok && EGifPutImageDesc(gif, 0, 0, w, int(image.height), false, nullptr) == GIF_OK;
	if (lossy >= 0)
		writer.SetLossy(lossy);
	if (ok)
		writer.StartImageData(image.transparentIndex);
	coded.shown = image.indices;
	for (uint32 y = 0; ok && y < image.height; y++)
		ok = writer.PutLine(coded.shown.data() + size_t(y) * w, image.width);
	coded.ok = writer.Close() && ok;
	coded.bytes.assign(static_cast<const uint8*>(stream.Buffer()),
		static_cast<const uint8*>(stream.Buffer()) + stream.BufferLength());
	GifFreeMapObject(map);
	return coded;
}

uint32 Error(const GifColorType& a, const GifColorType& b)
{
	auto square = [](int d) { return uint32(d * d); };
	return square(a.Red - b.Red) + square(a.Green - b.Green) + square(a.Blue - b.Blue);
}

// A smooth table (neighbouring indices are near colours) and a picture of
// gradients with noise, as a photo's indices look; with a transparent index,
// a band of transparent pixels.
Image Photo(std::string name, int bits, int transparentIndex, uint32 width, uint32 height)
{
	Image image{std::move(name), bits, transparentIndex, width, height, {}, {}};
	const int count = 1 << bits;
	for (int i = 0; i < count; i++) {
		const int v = i * 255 / (count - 1);
		image.colors.push_back(GifColorType{uint8(v), uint8(255 - v / 2), uint8((v * 3) / 4)});
	}
	std::mt19937 random(width + uint32(bits));
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			int index = int((x + y) * uint32(count) / (width + height));
			index += int(random() % 5) - 2;
			index = std::clamp(index, 0, count - 1);
			if (transparentIndex >= 0 && ((x + y) / 7) % 5 == 0)
				index = transparentIndex;
			image.indices.push_back(uint8(index));
		}
	}
	return image;
}

std::vector<Image> Images()
{
	std::vector<Image> images;
	// Enough pixels to fill the table: its clear codes are passed.
	images.push_back(Photo("256 colours", 8, -1, 300, 60));
	images.push_back(Photo("16 colours, transparent 5", 4, 5, 90, 40));
	images.push_back(Photo("2 colours", 1, -1, 64, 30));
	images.push_back(Photo("one pixel wide", 8, 200, 1, 50));
	return images;
}

TEST(GifLossyEncoderTest, WhatTheRowsSayIsWhatGiflibDecodesAndWithinTheError)
{
	for (const Image& image : Images()) {
		for (int32 lossy : {1, 40, 80, 200}) {
			SCOPED_TRACE(image.name + ", lossy " + std::to_string(lossy));
			Coded coded = Code(image, lossy);
			ASSERT_TRUE(coded.ok);
			SlurpedGif read = SlurpGif(coded.bytes);
			ASSERT_EQ(read.error, 0);
			ASSERT_EQ(read.rows.size(), image.height);
			std::vector<uint8> decoded;
			for (const std::vector<uint8>& row : read.rows)
				decoded.insert(decoded.end(), row.begin(), row.end());
			ASSERT_EQ(decoded, coded.shown);
			const uint32 allowed = LossyAllowedError(lossy);
			size_t changed = 0;
			for (size_t i = 0; i < decoded.size(); i++) {
				const uint8 given = image.indices[i];
				const uint8 shown = decoded[i];
				ASSERT_EQ(given == image.transparentIndex, shown == image.transparentIndex) << i;
				ASSERT_LE(Error(image.colors[given], image.colors[shown]), allowed) << i;
				changed += given != shown;
			}
			// The noise is within a few indices: at lossy 80 and above the
			// coder finds longer codes by changing pixels (a column of 50
			// has too few to make codes that long).
			if (lossy >= 80 && image.bitsPerPixel > 1 && image.width > 1) {
				EXPECT_GT(changed, 0u);
			}
		}
	}
}

TEST(GifLossyEncoderTest, LevelZeroIsTheExactCoderAndHigherLevelsAreSmaller)
{
	for (const Image& image : Images()) {
		SCOPED_TRACE(image.name);
		Coded exact = Code(image, -1);
		Coded zero = Code(image, 0);
		EXPECT_EQ(zero.bytes, exact.bytes);
		EXPECT_EQ(zero.shown, image.indices);
		if (image.width > 1 && image.bitsPerPixel > 1) {
			// Neighbouring colours of the 16 lie about 22 apart (an error of
			// 497), within reach of lossy 70 (26).
			size_t low = Code(image, 70).bytes.size();
			size_t high = Code(image, 200).bytes.size();
			EXPECT_LT(low, exact.bytes.size());
			EXPECT_LE(high, low);
		}
	}
}

TEST(GifLossyEncoderTest, AStreamThatFillsUpFailsTheImage)
{
	const Image image = Photo("256 colours", 8, -1, 300, 60);
	const size_t whole = Code(image, 80).bytes.size();
	for (size_t limit : {size_t(0), size_t(10), size_t(800), whole / 2, whole - 1}) {
		SCOPED_TRACE(limit);
		Coded coded = Code(image, 80, limit);
		EXPECT_FALSE(coded.ok);
		EXPECT_LE(coded.bytes.size(), limit);
	}
	EXPECT_TRUE(Code(image, 80, whole).ok);
}

}  // namespace
