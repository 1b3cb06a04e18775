// Bitmap stream to PNG through Bramble.so: the smallest lossless colour
// type, read back by libpng (and ImageMagick when installed) to the same
// pixels; the compression level; bad input and failing output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

#include "PngTestSupport.h"
#include "TestFiles.h"
#include "TestStream.h"

namespace {

// Turns bitmap streams into PNG through the loaded add-on and checks that the pixels come back
// unchanged and that the smallest fitting colour type was chosen. Encode does the writing for the
// tests that use one stream at a time; libpng, the add-on itself and ImageMagick do the reading
// back. LayoutCases is the shared table of pictures with the layout each must get, used both with
// libpng and with ImageMagick. The remaining tests cover padded rows, compression levels and
// sizes, refused input, failing writes and translating from several threads at once.
constexpr uint32 kPng = FourCC("PNG "), kBits = FourCC("bits");

class PngEncode : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(fBramble.IsLoaded()); }

	// A test passes its own destination when it wants the stream to fail; otherwise a local one is
	// used. Either way png receives what was written, also after an error, so that a refusal can
	// be seen to leave it empty.
	status_t Encode(const std::vector<uint8>& bits, std::vector<uint8>* png,
		BMessage* settings = nullptr, TestStream* destination = nullptr)
	{
		TestStream in(bits);
		TestStream local;
		TestStream* out = destination != nullptr ? destination : &local;
		translator_info info{};
		info.type = kBits;
		status_t status = fBramble.Translate(&in, &info, settings, kPng, out);
		*png = out->Data();
		return status;
	}

	LoadedAddOn fBramble{"Bramble"};
};

Rgba Grey(uint8 level, uint8 alpha = 255)
{
	return {level, level, level, alpha};
}

// width x height pixels from a function of (x, y).
template<typename Pixel>
std::vector<Rgba> Pixels(uint32 width, uint32 height, Pixel pixel)
{
	// Pixels are made row by row with x running fastest, the order in which the stream stores
	// them. Functions that draw random numbers or collect samples as they go rely on this order.
	std::vector<Rgba> pixels;
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++)
			pixels.push_back(pixel(x, y));
	}
	return pixels;
}

// The last three fields are what the PNG must turn out to be: the colour type, the bits per sample
// or index, and whether a tRNS chunk is there.
struct LayoutCase {
	const char* name;
	uint32 width, height;
	std::vector<Rgba> pixels;
	int colorType;
	int depth;
	bool trns;
};

std::vector<LayoutCase> LayoutCases()
{
	// Greys get the fewest bits whose levels hit them exactly: steps of 85 (255 / 3) fit 2 bits,
	// steps of 17 (255 / 15) fit 4, and 100, no multiple of 17, needs 8. Otherwise up to 256
	// different colours make a palette, where the same colour with another alpha counts as a
	// further entry: {7, 8, 9} at alpha 0 and at 255 are two. Beyond 256, the need for colour and
	// for alpha decides between the remaining types.
	return {
		{"black and white", 9, 3,
			Pixels(9, 3, [](uint32 x, uint32 y) { return Grey((x + y) % 2 ? 255 : 0); }),
			PNG_COLOR_TYPE_GRAY, 1, false},
		{"four grey levels", 7, 2,
			Pixels(7, 2, [](uint32 x, uint32) { return Grey(uint8(85 * (x % 4))); }),
			PNG_COLOR_TYPE_GRAY, 2, false},
		{"sixteen grey levels", 5, 5,
			Pixels(5, 5, [](uint32 x, uint32 y) { return Grey(uint8(17 * ((x + 5 * y) % 16))); }),
			PNG_COLOR_TYPE_GRAY, 4, false},
		{"a grey ramp", 256, 2, Pixels(256, 2, [](uint32 x, uint32) { return Grey(uint8(x)); }),
			PNG_COLOR_TYPE_GRAY, 8, false},
		{"one grey level that is no 4-bit level", 3, 1, std::vector<Rgba>(3, Grey(100)),
			PNG_COLOR_TYPE_GRAY, 8, false},
		{"two colours", 11, 1,
			Pixels(11, 1,
				[](uint32 x, uint32) {
					return Rgba{uint8(x % 2 ? 200 : 0), 10, 20};
				}),
			PNG_COLOR_TYPE_PALETTE, 1, false},
		{"three colours, one half transparent", 3, 3,
			Pixels(3, 3,
				[](uint32 x, uint32) {
					// A single alpha below 255 is enough to need tRNS, and three entries need 2
					// bits.
					return x == 0 ? Rgba{1, 2, 3, 128} : x == 1 ? Rgba{4, 5, 6} : Rgba{7, 8, 9};
				}),
			PNG_COLOR_TYPE_PALETTE, 2, true},
		{"transparent pixels keep their colours", 4, 1,
			{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {7, 8, 9}}, PNG_COLOR_TYPE_PALETTE, 2, true},
		{"16 colours", 16, 1,
			Pixels(16, 1,
				[](uint32 x, uint32) {
					return Rgba{uint8(x), 0, 0};
				}),
			PNG_COLOR_TYPE_PALETTE, 4, false},
		{"256 colours", 16, 16,
			Pixels(16, 16,
				[](uint32 x, uint32 y) {
					// 16 x 16 combinations of red and green fill a palette to its last place.
					return Rgba{uint8(x), uint8(y), 7};
				}),
			PNG_COLOR_TYPE_PALETTE, 8, false},
		{"grey with alpha, few colours", 2, 1, {Grey(10, 0), Grey(20, 30)}, PNG_COLOR_TYPE_PALETTE,
			1, true},
		{"257 opaque colours", 257, 1,
			Pixels(257, 1,
				[](uint32 x, uint32) {
					// The second byte of x goes into green, so pixel 256 is (0, 1, 0) and not a
					// repeat of pixel 0. That makes 257 colours, one too many for a palette.
					return Rgba{uint8(x), uint8(x >> 8), 0};
				}),
			PNG_COLOR_TYPE_RGB, 8, false},
		{"grey with 300 alphas", 300, 1,
			Pixels(300, 1, [](uint32 x, uint32) { return Grey(uint8(x), uint8(x / 2)); }),
			PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
		{"300 colours, some transparent", 30, 10,
			Pixels(30, 10,
				[](uint32 x, uint32 y) {
					// One column of alpha 0 rules out plain RGB, and 300 colours rule out a
					// palette, which leaves RGBA.
					return Rgba{uint8(x), uint8(y), 9, uint8(x == 3 ? 0 : 255)};
				}),
			PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
	};
}

}  // namespace

TEST_F(PngEncode, SmallestLosslessColourType)
{
	for (const LayoutCase& c : LayoutCases()) {
		SCOPED_TRACE(c.name);
		std::vector<uint8> bits = MakeBitmap(c.width, c.height, c.pixels);
		std::vector<uint8> png;
		ASSERT_EQ(Encode(bits, &png), B_OK);
		PngRead read = ReadPngWithLibpng(png);
		ASSERT_TRUE(read.ok);
		EXPECT_EQ(read.colorType, c.colorType);
		EXPECT_EQ(read.depth, c.depth);
		EXPECT_EQ(read.hasTrns, c.trns);
		// The whole stream is compared, header and pixels, so the size has to survive as well.
		EXPECT_EQ(BitmapOfBgra(read.width, read.height, read.bgra), bits);

		// And back through the add-on itself.
		TestStream in(png);
		TestStream out;
		translator_info info{};
		info.type = kPng;
		ASSERT_EQ(fBramble.Translate(&in, &info, nullptr, kBits, &out), B_OK);
		EXPECT_EQ(out.Data(), bits);
	}
}

TEST_F(PngEncode, OpaqueColourSpaceAndPaddedRows)
{
	// B_RGB32 carries no alpha: the alpha bytes are ignored, the PNG opaque.
	std::vector<uint8> rgb32 = MakeBitmap(2, 1, {{1, 2, 3, 0}, {250, 251, 252, 7}}, 0x0008);
	std::vector<uint8> png;
	ASSERT_EQ(Encode(rgb32, &png), B_OK);
	PngRead read = ReadPngWithLibpng(png);
	EXPECT_EQ(read.colorType, PNG_COLOR_TYPE_PALETTE);
	EXPECT_FALSE(read.hasTrns);
	EXPECT_EQ(BitmapOfBgra(2, 1, read.bgra), MakeBitmap(2, 1, {{1, 2, 3}, {250, 251, 252}}));

	// rowBytes 12 for rows of 2 pixels: the 4 bytes after each row are
	// skipped.
	std::vector<uint8> expected = MakeBitmap(2, 2, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
	std::vector<uint8> padded(expected.begin(), expected.begin() + 32);
	padded[23] = 12;  // rowBytes
	padded[31] = 24;  // dataSize
	// Each row is copied from behind the 32-byte header, 8 bytes at a time, and one extra pixel is
	// put after it. That pixel is not grey: if it were taken for part of the picture, the PNG
	// could not come out as the grey type expected below.
	for (int row = 0; row < 2; row++) {
		padded.insert(padded.end(), expected.begin() + 32 + 8 * row,
			expected.begin() + 40 + 8 * row);
		padded.insert(padded.end(), {99, 0, 0, 255});
	}
	ASSERT_EQ(Encode(padded, &png), B_OK);
	read = ReadPngWithLibpng(png);
	EXPECT_EQ(read.colorType, PNG_COLOR_TYPE_GRAY);
	EXPECT_EQ(BitmapOfBgra(read.width, read.height, read.bgra), expected);
}

TEST_F(PngEncode, CompressionLevel)
{
	// The fixed seed gives the same picture in each run, so the size comparisons don't vary.
	std::mt19937 random(5);
	std::vector<Rgba> pixels = Pixels(128, 128, [&](uint32 x, uint32 y) {
		return Rgba{uint8(x), uint8(y), uint8(random() % 4), 255};
	});
	std::vector<uint8> bits = MakeBitmap(128, 128, pixels);
	std::vector<size_t> sizes;
	for (int32 level : {0, 1, 9}) {
		BMessage settings;
		settings.AddInt32("compression", level);
		std::vector<uint8> png;
		ASSERT_EQ(Encode(bits, &png, &settings), B_OK);
		PngRead read = ReadPngWithLibpng(png);
		EXPECT_EQ(BitmapOfBgra(128, 128, read.bgra), bits);
		sizes.push_back(png.size());
	}
	EXPECT_GT(sizes[0], sizes[1]);
	EXPECT_GE(sizes[1], sizes[2]);
	// Level 0 stores: at least the raw RGB rows.
	EXPECT_GT(sizes[0], 128u * 128 * 3);

	// Here a level out of range is an error, unlike in the settings panel, where the same values
	// give the default.
	for (int32 level : {-1, 10}) {
		BMessage settings;
		settings.AddInt32("compression", level);
		std::vector<uint8> png;
		EXPECT_EQ(Encode(bits, &png, &settings), B_BAD_VALUE);
		EXPECT_TRUE(png.empty());
	}
}

// Photographs: smooth light with sensor noise on it. The default level
// writes them within 3 % of the size libpng writes at zlib's level 6 (its
// own default), in the same colour type, and to the same pixels.
TEST_F(PngEncode, DefaultLevelWritesPhotosNearZlibSixSize)
{
	struct PhotoCase {
		const char* name;
		int colorType;
		int channels;
	};
	const PhotoCase cases[] = {
		{"colour", PNG_COLOR_TYPE_RGB, 3},
		{"grey", PNG_COLOR_TYPE_GRAY, 1},
		{"colour with an alpha ramp", PNG_COLOR_TYPE_RGB_ALPHA, 4},
	};
	constexpr uint32 kWidth = 256, kHeight = 192;
	for (const PhotoCase& c : cases) {
		SCOPED_TRACE(c.name);
		std::mt19937 random(11);
		std::vector<uint8> samples;
		std::vector<Rgba> pixels = Pixels(kWidth, kHeight, [&](uint32 x, uint32 y) {
			// A slow wave plus noise from -4 to 4 (random() % 9 is 0 to 8), held within 0 to 255
			// so that the cast to uint8 can't wrap round.
			auto light = [&](double phase) {
				double smooth = 128 + 60 * std::sin(x / 37.0 + phase) * std::cos(y / 29.0 - phase)
					+ 0.15 * (double(x) - double(y));
				int noisy = int(smooth) + int(random() % 9) - 4;
				return uint8(noisy < 0 ? 0 : noisy > 255 ? 255 : noisy);
			};
			// Braces evaluate from left to right, so the random numbers go to red, green and blue
			// in that order. Grey draws only one number per pixel.
			Rgba pixel
				= c.channels == 1 ? Grey(light(0)) : Rgba{light(0), light(1.3), light(2.1), 255};
			// Alpha falls from 255 at the left edge to 128 at the right (255 - 255 / 2).
			if (c.channels == 4)
				pixel.alpha = uint8(255 - x / 2);
			// libpng gets the same picture as bare samples: only red for grey, three bytes for
			// colour, four with alpha.
			const uint8 all[4] = {pixel.red, pixel.green, pixel.blue, pixel.alpha};
			samples.insert(samples.end(), all, all + c.channels);
			return pixel;
		});
		std::vector<uint8> bits = MakeBitmap(kWidth, kHeight, pixels);
		std::vector<uint8> png;
		ASSERT_EQ(Encode(bits, &png), B_OK);
		PngRead read = ReadPngWithLibpng(png);
		ASSERT_TRUE(read.ok);
		// Sizes are worth comparing only within one colour type, so the test stops here if another
		// was chosen.
		ASSERT_EQ(read.colorType, c.colorType);
		EXPECT_EQ(BitmapOfBgra(kWidth, kHeight, read.bgra), bits);

		std::vector<uint8> zlibSix
			= WritePngWithLibpng({kWidth, kHeight, c.colorType, 8, false, samples, {}, {}});
		ASSERT_FALSE(zlibSix.empty());
		EXPECT_LE(double(png.size()), 1.03 * double(zlibSix.size()))
			<< png.size() << " bytes against zlib level 6's " << zlibSix.size();
	}
}

TEST_F(PngEncode, BadBitmapsAndFailingOutput)
{
	std::vector<uint8> bits = MakeBitmap(3, 2, std::vector<Rgba>(6, {1, 2, 3}));
	std::vector<uint8> png;
	std::vector<uint8> cmap8 = bits;
	// Byte 27 is the low byte of the colour space field at offset 24. A colour space the add-on
	// does not take counts as foreign data, not as a broken bitmap.
	cmap8[27] = 0x04;
	EXPECT_EQ(Encode(cmap8, &png), B_NO_TRANSLATOR);
	EXPECT_EQ(Encode({}, &png), B_NO_TRANSLATOR);
	std::vector<uint8> reversed = bits;
	// Byte 12 is the top byte of the right edge, a big-endian float: 2.0 (40 00 00 00) becomes
	// -0.5 (BF 00 00 00), left of the left edge 0.
	reversed[12] = 0xBF;  // right -x
	EXPECT_EQ(Encode(reversed, &png), B_ILLEGAL_DATA);
	// The cuts leave the header alone, the header with two of the six pixels, and all but the last
	// byte.
	for (size_t cut : {size_t(32), size_t(40), bits.size() - 1}) {
		SCOPED_TRACE(cut);
		EXPECT_EQ(Encode(std::vector<uint8>(bits.begin(), bits.begin() + long(cut)), &png),
			B_ILLEGAL_DATA);
		EXPECT_TRUE(png.empty());
	}
	// A header claiming 16384 x 16384 over 8 bytes of pixels: refused after
	// reading what is there, without a buffer of the claimed size.
	std::vector<uint8> huge = MakeBitmap(16384, 16384, {{1, 2, 3}, {4, 5, 6}});
	EXPECT_EQ(Encode(huge, &png), B_ILLEGAL_DATA);

	// The stream's own error must come back from Translate as it is, not replaced by a general
	// one.
	for (int failing : {1, 2, 3}) {
		SCOPED_TRACE(failing);
		TestStream out;
		out.FailWrite(failing, B_IO_ERROR);
		EXPECT_EQ(Encode(bits, &png, nullptr, &out), B_IO_ERROR);
	}
}

TEST_F(PngEncode, ImageMagickReadsWhatWeWrite)
{
	// The real ImageMagick, when installed.
	FILE* version = popen("/usr/bin/convert -version 2>/dev/null", "r");
	char line[256] = "";
	bool magick = version != nullptr && fgets(line, sizeof(line), version) != nullptr
		&& strstr(line, "ImageMagick") != nullptr;
	if (version != nullptr)
		pclose(version);
	if (!magick)
		GTEST_SKIP() << "ImageMagick is not installed";

	std::string dir = MakeTempDir("png-magick");
	for (const LayoutCase& c : LayoutCases()) {
		SCOPED_TRACE(c.name);
		std::vector<uint8> bits = MakeBitmap(c.width, c.height, c.pixels);
		std::vector<uint8> png;
		ASSERT_EQ(Encode(bits, &png), B_OK);
		std::string path = dir + "/out.png";
		WriteFileBytes(path, png);
		std::string raw = dir + "/out.rgba";
		// The raw rgba output has no header, just four bytes per pixel, so it can be compared
		// directly with the pixels the case began with.
		std::string command = "/usr/bin/convert '" + path + "' -depth 8 'rgba:" + raw + "'";
		ASSERT_EQ(system(command.c_str()), 0);
		std::vector<uint8> rgba = ReadFileBytes(raw);
		std::vector<uint8> expected;
		for (const Rgba& pixel : c.pixels)
			expected.insert(expected.end(), {pixel.red, pixel.green, pixel.blue, pixel.alpha});
		EXPECT_EQ(rgba, expected);
	}
}

TEST_F(PngEncode, ThreadsTranslateAtOnce)
{
	// Each thread writes and reads back its own picture, with its own level,
	// through the one loaded add-on.
	std::vector<std::thread> threads;
	// Each thread writes its own element without a lock, which is allowed for separate ints; a
	// vector<bool> would pack the flags together and make the writes race.
	std::vector<int> good(8, 0);
	for (int t = 0; t < 8; t++) {
		// t is captured by value, since the loop changes it while the threads run.
		threads.emplace_back([&, t] {
			std::vector<Rgba> pixels = Pixels(64 + t, 32, [&](uint32 x, uint32 y) {
				return Rgba{uint8(x * t), uint8(y + t), uint8(t), uint8(t % 2 ? 255 : x)};
			});
			std::vector<uint8> bits = MakeBitmap(64 + t, 32, pixels);
			BMessage settings;
			settings.AddInt32("compression", t % 10);
			for (int round = 0; round < 20; round++) {
				TestStream in(bits);
				TestStream png;
				translator_info info{};
				info.type = kBits;
				// A failure only ends the thread early, leaving its element 0; the comparison
				// after the joins then reports it.
				if (fBramble.Translate(&in, &info, &settings, kPng, &png) != B_OK)
					return;
				TestStream again(png.Data());
				TestStream back;
				info.type = kPng;
				if (fBramble.Translate(&again, &info, nullptr, kBits, &back) != B_OK
					|| back.Data() != bits)
					return;
			}
			good[t] = 1;
		});
	}
	// All threads must have ended before good is read, and before the locals they refer to go
	// away.
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(good, std::vector<int>(8, 1));
}
