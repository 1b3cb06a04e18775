// bits to GIF: file layout, pixel rules, dithering, interlacing and failures,
// every file read back with giflib.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "BitmapToGif.h"
#include "GifEncodeSupport.h"
#include "GifSettings.h"
#include "GraphicsDefs.h"
#include "GreyMapper.h"
#include "NoMemory.h"
#include "OptimizedMapper.h"
#include "PaletteMapper.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "WebSafePalette.h"

namespace {

// Every test gets a fresh temporary config directory, so a settings file saved by one test
// (SettingsFileAndExtension writes one) cannot change the expected indices of another.
class BitmapToGifTest : public testing::Test {
protected:
	void SetUp() override
	{
		// No settings file: the compiled-in defaults.
		setenv("XDG_CONFIG_HOME", MakeTempDir("gif-encode").c_str(), 1);
		// The reset comes after the variable is changed, so that settings are next looked up in
		// the new directory and nothing loaded earlier is kept.
		ResetSettingsForTesting();
	}
	void TearDown() override { ResetSettingsForTesting(); }
};

// Status and bytes are kept together because a failed encode may still leave output: a lone
// trailer, or a partial file ending in one.
struct Encoded {
	status_t status;
	std::vector<uint8> bytes;
};

// Runs one encode in memory. With withExtension false the encoder gets a null message, so the
// settings file or the defaults decide alone. The bytes are returned whatever the status is, since
// the failure tests look at both.
Encoded Encode(const std::vector<uint8>& bits, const Overrides& overrides = {},
	bool withExtension = true)
{
	TestStream source(bits);
	TestStream destination;
	BMessage extension = MakeExtension(overrides);
	status_t status = BitmapToGif(&source, &destination, withExtension ? &extension : nullptr);
	return Encoded{status, destination.Data()};
}

// Encodes and reads the file back; fails the test when either step fails.
SlurpedGif EncodeAndSlurp(const std::vector<uint8>& bits, const Overrides& overrides = {})
{
	// The checks here are non-fatal, so a table-driven caller goes on to its next case. After a
	// failure the returned gif may be incomplete.
	Encoded encoded = Encode(bits, overrides);
	EXPECT_EQ(encoded.status, B_OK);
	SlurpedGif gif = SlurpGif(encoded.bytes);
	EXPECT_EQ(gif.error, 0);
	return gif;
}

std::string Hex(const std::vector<uint8>& bytes)
{
	std::string text;
	// Room for a space, two digits and the terminating NUL. The first byte gets no space, so
	// {0x01, 0xF7} gives "01 F7", and an empty vector gives "", which is how the tests express a
	// missing control block.
	char digits[4];
	for (uint8 byte : bytes) {
		snprintf(digits, sizeof(digits), "%s%02X", text.empty() ? "" : " ", byte);
		text += digits;
	}
	return text;
}

TEST_F(BitmapToGifTest, DefaultSettingsFileLayout)
{
	// Alpha 127 is below the default threshold 128; alpha 128 is not.
	std::vector<Rgba> pixels = {{255, 0, 0}, {0, 0, 255, 127}, {0, 255, 0, 128}, {0, 0, 0, 0}};
	// No extension is passed, so this pins the defaults themselves: web-safe palette, transparency
	// by alpha below 128, no interlacing.
	Encoded encoded = Encode(MakeBits(2, 2, pixels), {}, false);
	ASSERT_EQ(encoded.status, B_OK);
	const std::vector<uint8>& bytes = encoded.bytes;
	// Guards the fixed offsets below. The header takes 13 bytes and the table 3 x 256 = 768, so
	// the control extension starts at 781 (8 bytes) and the image descriptor at 789 (10 bytes),
	// ending at 799.
	ASSERT_GT(bytes.size(), 13u + 768u + 8u + 10u);
	// Signature, screen 2 x 2, global table of 256 entries (packed F7),
	// background 0, aspect 0.
	EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 13}), "47 49 46 38 39 61 02 00 02 00 F7 00 00");
	for (int i = 0; i < kWebSafeColorCount; i++) {
		const uint8* entry = &bytes[13 + 3 * i];
		ASSERT_EQ(Hex({entry, entry + 3}),
			Hex({kWebSafeColors[i].red, kWebSafeColors[i].green, kWebSafeColors[i].blue}));
	}
	// The graphic control extension, then the image descriptor.
	EXPECT_EQ(Hex({bytes.begin() + 781, bytes.begin() + 799}),
		"21 F9 04 01 00 00 D8 00 2C 00 00 00 00 02 00 02 00 00");
	EXPECT_EQ(bytes.back(), 0x3B);

	SlurpedGif gif = SlurpGif(bytes);
	ASSERT_EQ(gif.error, 0);
	EXPECT_EQ(gif.colors.size(), 256u);
	EXPECT_EQ(Hex(gif.control), "01 00 00 D8");
	EXPECT_FALSE(gif.interlaced);
	// Web-safe indices count six levels per channel as 36 x red + 6 x green + blue, so full red is
	// 5 x 36 = 180 and full green 5 x 6 = 30. Both pixels with alpha below 128 become 216, the D8
	// of the control block.
	EXPECT_EQ(IndexGrid(gif.rows), "180 216\n30 216\n");
}

TEST_F(BitmapToGifTest, BoundsGiveTheImageSize)
{
	// Bounds are inclusive: 100 columns are stored as left 0, right 99.
	std::vector<uint8> bits = MakeBits(100, 50, Fill(100, 50, Rgba{1, 2, 3}));
	SlurpedGif gif = EncodeAndSlurp(bits);
	EXPECT_EQ(gif.width, 100);
	EXPECT_EQ(gif.height, 50);
	EXPECT_EQ(gif.imageWidth, 100);

	// left 0.5, right 2.0: ceil(1.5) + 1 = 3 columns.
	bits = MakeBitsHeader(0.5f, 0, 2.0f, 0, 12, B_RGBA32, 12);
	// One row of three pixels at 4 bytes each, matching the rowBytes and dataSize of 12 in the
	// header.
	bits.insert(bits.end(), 12, 0xFF);
	gif = EncodeAndSlurp(bits);
	EXPECT_EQ(gif.width, 3);
	EXPECT_EQ(gif.height, 1);
}

// One row of pixels encoded without dithering, with the indices expected in the file. Settings not
// named in overrides keep their defaults.
struct PixelCase {
	const char* name;
	Overrides overrides;
	std::vector<Rgba> pixels;  // one row
	std::string grid;
	std::string control;  // "" when no graphic control block
};

// The alpha is left to the default of Rgba, which has to be at least 128: with the default
// threshold the tests expect kRed to stay 180, not turn transparent.
const Rgba kRed{255, 0, 0};
const Rgba kCyan{0, 255, 255};

// A pixel is transparent in mode 2 when alpha < threshold, so 0 or -5 catches nothing and 256
// catches even alpha 255. Mode 1 needs an exact match of red, green and blue: {0, 255, 254} is one
// off and maps to 35. The control block depends on the mode, not on the pixels: it is there even
// when no pixel is transparent. Its last byte is the transparent index: D8 is 216, 80 is 128, FF
// is 255.
const PixelCase kPixelCases[] = {
	{"mode 0 maps alpha 0 by its colour", {.transparency = 0}, {{255, 0, 0, 0}, {0, 0, 255, 255}},
		"180 5\n", ""},
	{"mode 2 threshold 0: none transparent", {.transparency = 2, .threshold = 0},
		{{255, 0, 0, 0}, kRed}, "180 180\n", "01 00 00 D8"},
	{"mode 2 threshold 256: all transparent", {.transparency = 2, .threshold = 256},
		{{255, 0, 0, 255}, kRed}, "216 216\n", "01 00 00 D8"},
	{"mode 2 negative threshold", {.transparency = 2, .threshold = -5}, {{255, 0, 0, 0}}, "180\n",
		"01 00 00 D8"},
	{"chroma key ignores both alphas", {.transparency = 1, .chromakey = Rgba{0, 255, 255, 77}},
		{{0, 255, 255, 0}, {0, 255, 255, 255}, {0, 255, 254, 255}, {255, 0, 0, 0}},
		"216 216 35 180\n", "01 00 00 D8"},
	{"mode 3 gives index 0", {.transparency = 3}, {kRed, kCyan, {9, 9, 9, 0}}, "0 0 0\n",
		"01 00 00 D8"},
	{"mode -1 gives index 0", {.transparency = -1}, {kRed, kCyan}, "0 0\n", "01 00 00 D8"},
	{"greyscale: transparent 128, grey 128 gives 127", {.palette = 1, .transparency = 2},
		{{128, 128, 128}, {10, 10, 10, 0}, {1, 40, 60}}, "127 128 30\n", "01 00 00 80"},
	{"system palette", {.palette = 3, .transparency = 2},
		{{0, 0, 0}, {255, 255, 255}, {0, 0, 0, 0}}, "216 215 255\n", "01 00 00 FF"},
	{"optimized, no transparency", {.palette = 2, .transparency = 0},
		{kRed, kCyan, kRed, {0, 0, 0, 0}}, "1 2 1 0\n", ""},
	{"optimized keeps entry 255 for transparency", {.palette = 2, .transparency = 2},
		{kRed, kCyan, {0, 0, 0, 0}}, "2 1 255\n", "01 00 00 FF"},
};

TEST_F(BitmapToGifTest, PixelRules)
{
	for (const PixelCase& entry : kPixelCases) {
		SCOPED_TRACE(entry.name);
		uint32 width = uint32(entry.pixels.size());
		SlurpedGif gif = EncodeAndSlurp(MakeBits(width, 1, entry.pixels), entry.overrides);
		EXPECT_EQ(IndexGrid(gif.rows), entry.grid);
		EXPECT_EQ(gif.hasControl, !entry.control.empty());
		EXPECT_EQ(Hex(gif.control), entry.control);
		// The table has 256 entries whatever the palette, even for an optimized one with three
		// colours in use.
		EXPECT_EQ(gif.colors.size(), 256u);
	}
}

TEST_F(BitmapToGifTest, Rgb32TakesTheFourthByteAsAlpha)
{
	// B_RGB32 is treated like B_RGBA32: a fourth byte of 0 is below the threshold of 128 and gives
	// 216, while 200 keeps the red.
	SlurpedGif gif = EncodeAndSlurp(MakeBits(2, 1, {{255, 0, 0, 0}, {255, 0, 0, 200}}, B_RGB32));
	EXPECT_EQ(IndexGrid(gif.rows), "216 180\n");
}

TEST_F(BitmapToGifTest, RowPaddingIsSkipped)
{
	std::vector<Rgba> pixels = {kRed, kCyan, {0, 0, 255}, {255, 255, 255}};
	// Two pixels take 8 bytes of the 20 in a row, leaving 12 bytes of padding. An encoder stepping
	// by 4 x width would take its second row from the padding instead of from blue and white.
	SlurpedGif gif = EncodeAndSlurp(MakeBits(2, 2, pixels, B_RGBA32, 20));
	EXPECT_EQ(IndexGrid(gif.rows), "180 35\n5 215\n");
}

TEST_F(BitmapToGifTest, OptimizedPaletteTable)
{
	// Red occurs twice and must share one entry, so the four pixels use three indices. The table
	// is then checked against the grid: entry 0 is red, 1 blue and 2 cyan.
	std::vector<Rgba> pixels = {kRed, kCyan, {0, 0, 255}, kRed};
	SlurpedGif gif = EncodeAndSlurp(MakeBits(2, 2, pixels), {.palette = 2, .transparency = 0});
	EXPECT_EQ(IndexGrid(gif.rows), "0 2\n1 0\n");
	ASSERT_EQ(gif.colors.size(), 256u);
	EXPECT_EQ(Hex({gif.colors[0].red, gif.colors[1].blue, gif.colors[2].green, gif.colors[3].red}),
		"FF FF FF FF");
}

// Holds the grids expected for the same single-colour image with and without dithering, so a case
// shows what the error spreading alone changes.
struct DitherCase {
	const char* name;
	uint32 width;
	uint32 height;
	Rgba color;
	std::string dithered;
	std::string plain;
};

// In the 3x2 case the first row becomes 25, 35, 18: 25 maps to 0 and leaves error 25, 35 maps to
// 36 (red 51) and leaves -16, which lowers the third pixel by 7. The second row becomes 29, 34,
// 17. Although 29 is closer to 51, it maps to 0, so expected indices must come from the mapper and
// not from distances worked out by hand.
const DitherCase kDitherCases[] = {
	{"2x2 grey 25", 2, 2, {25, 25, 25}, "0 43\n43 0\n", "0 0\n0 0\n"},
	{"3x2 red 25", 3, 2, {25, 0, 0}, "0 36 0\n0 36 0\n", "0 0 0\n0 0 0\n"},
	{"one column gets no error", 1, 4, {25, 25, 25}, "0\n0\n0\n0\n", "0\n0\n0\n0\n"},
	{"a palette colour stays", 3, 3, {255, 255, 255}, "215 215 215\n215 215 215\n215 215 215\n",
		"215 215 215\n215 215 215\n215 215 215\n"},
};

TEST_F(BitmapToGifTest, Dithering)
{
	for (const DitherCase& entry : kDitherCases) {
		SCOPED_TRACE(entry.name);
		std::vector<uint8> bits
			= MakeBits(entry.width, entry.height, Fill(entry.width, entry.height, entry.color));
		SlurpedGif dithered = EncodeAndSlurp(bits, {.transparency = 0, .dither = true});
		EXPECT_EQ(IndexGrid(dithered.rows), entry.dithered);
		SlurpedGif plain = EncodeAndSlurp(bits, {.transparency = 0, .dither = false});
		EXPECT_EQ(IndexGrid(plain.rows), entry.plain);
	}
}

TEST_F(BitmapToGifTest, DitheringCarriesTheErrorOfTransparentPixels)
{
	// The transparent pixel's error is taken against entry 216 (black), so
	// the 25 of red reaches the pixel to its right: 25 + 7/16 x 25 = 35.
	std::vector<Rgba> pixels = {{25, 0, 0, 0}, {25, 0, 0}, {25, 0, 0}};
	SlurpedGif gif = EncodeAndSlurp(MakeBits(3, 1, pixels), {.transparency = 2, .dither = true});
	EXPECT_EQ(IndexGrid(gif.rows), "216 36 0\n");
}

// Dithering as written down: float error triples, the weighted sum in double
// precision truncated toward zero, one pixel after the other.
std::string ReferenceDither(const ColorMapper& mapper, uint32 width, uint32 height,
	const std::vector<Rgba>& pixels, int32 transparency, int32 threshold, Rgba key = {})
{
	// Slot x + 1 holds the error of pixel x in the row above. The two extra slots let the last
	// pixel read x + 1 and x + 2 without a bounds test; they are not written, so the error of a
	// row's last pixel never reaches the next row. That is why a one-column image gets no error at
	// all.
	std::vector<float> errors(size_t(width + 2) * 3, 0.0f);
	std::vector<std::vector<uint8>> rows;
	for (uint32 y = 0; y < height; y++) {
		std::vector<uint8> row;
		// The error to the right starts at zero in each row; nothing is carried from the end of
		// one row to the start of the next.
		float left[3] = {0, 0, 0};
		for (uint32 x = 0; x < width; x++) {
			const Rgba& pixel = pixels[y * width + x];
			int channel[3] = {pixel.red, pixel.green, pixel.blue};
			float* above = &errors[x * 3];
			for (int c = 0; c < 3; c++) {
				// Seen from the receiving pixel: 7/16 from the left neighbour, then 1/16, 5/16 and
				// 3/16 from the pixels above left, above and above right.
				double sum = 7.0 / 16.0 * left[c] + 1.0 / 16.0 * above[c]
					+ 5.0 / 16.0 * above[3 + c] + 3.0 / 16.0 * above[6 + c];
				// Truncation and flooring differ for negative sums: -6.75 becomes -6, not -7. The
				// clamped value is used for mapping, for the key and for the new error, so what is
				// cut off at 0 or 255 is lost and not carried on.
				channel[c] = std::min(255, std::max(0, channel[c] + int(std::trunc(sum))));
			}
			// Stores the left neighbour's error for the next row. This has to follow the sum,
			// which still needs the old value of this slot; the pixels further right in this row
			// no longer read it.
			for (int c = 0; c < 3; c++)
				above[c] = left[c];
			// Mapping comes first and the transparency rules then replace the index. The key is
			// compared with the dithered channels, but the alpha test uses the source pixel, which
			// dithering leaves alone.
			uint8 index = mapper.MapColor(uint8(channel[0]), uint8(channel[1]), uint8(channel[2]));
			if (transparency == 1 && channel[0] == key.red && channel[1] == key.green
				&& channel[2] == key.blue)
				index = mapper.fTransparentIndex;
			else if (transparency == 2 && pixel.alpha < threshold)
				index = mapper.fTransparentIndex;
			else if (transparency < 0 || transparency > 2)
				index = 0;
			row.push_back(index);
			// The error is taken against the entry finally chosen, also when that is the
			// transparent index or the fixed 0 of an out-of-range mode.
			const GifColorType& entry = mapper.fColorMap.Colors[index];
			left[0] = float(channel[0] - entry.Red);
			left[1] = float(channel[1] - entry.Green);
			left[2] = float(channel[2] - entry.Blue);
		}
		rows.push_back(row);
	}
	return IndexGrid(rows);
}

TEST_F(BitmapToGifTest, DitheringMatchesTheReference)
{
	// The fixed seed gives the same pixels on each run, so a failing size and setting can be
	// reproduced.
	std::mt19937 random(3);
	PaletteMapper webSafe(kWebSafeColors, kWebSafeIndexMap, kWebSafeColorCount);
	// This mapper is built by hand, so its transparent index has to be set to the 216 that the
	// encoder writes for this palette. GreyMapper needs no such step here.
	webSafe.fTransparentIndex = 216;
	GreyMapper grey;
	for (uint32 width : {1u, 2u, 3u, 4u, 5u, 7u, 41u}) {
		for (uint32 height : {1u, 3u, 4u, 5u, 9u}) {
			std::vector<Rgba> pixels;
			// Half the pixels are opaque and the rest have a random alpha. With the threshold of
			// 100 about one in five is transparent, which mixes both kinds of error within a row.
			for (uint32 i = 0; i < width * height; i++) {
				pixels.push_back(Rgba{uint8(random()), uint8(random()), uint8(random()),
					uint8(random() % 2 ? 255 : random())});
			}
			for (int32 palette : {0, 1}) {
				for (int32 transparency : {0, 2, 3}) {
					// The reference takes no interlace flag: the same grid is expected either way,
					// since interlacing may change the order of storing but not the order of
					// dithering.
					for (bool interlace : {false, true}) {
						SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height)
							+ " palette " + std::to_string(palette) + " transparency "
							+ std::to_string(transparency) + (interlace ? " interlaced" : ""));
						SlurpedGif gif = EncodeAndSlurp(MakeBits(width, height, pixels),
							{.palette = palette,
								.transparency = transparency,
								.threshold = 100,
								.dither = true,
								.interlace = interlace});
						EXPECT_EQ(IndexGrid(gif.rows),
							ReferenceDither(palette == 0 ? static_cast<ColorMapper&>(webSafe)
														 : grey,
								width, height, pixels, transparency, 100));
					}
				}
			}
		}
	}
}

TEST_F(BitmapToGifTest, DitheringWithTheOptimizedAndSystemPalettesMatchesTheReference)
{
	std::mt19937 random(5);
	const color_map* system = system_colors();
	PaletteMapper systemMapper(system->color_list, system->index_map, 256);
	systemMapper.fTransparentIndex = B_TRANSPARENT_8_BIT;
	for (uint32 width : {3u, 7u, 41u}) {
		const uint32 height = 9;
		std::vector<Rgba> pixels;
		for (uint32 i = 0; i < width * height; i++) {
			pixels.push_back(Rgba{uint8(random()), uint8(random() % 64), uint8(random()),
				uint8(random() % 2 ? 255 : random())});
		}
		std::vector<uint8> bits = MakeBits(width, height, pixels);
		for (int32 transparency : {0, 2}) {
			SCOPED_TRACE(
				std::to_string(width) + " wide, transparency " + std::to_string(transparency));
			// The optimized palette depends on the image, so the reference needs a mapper built
			// from the same pixels. The scan has its own stream, placed behind the 32-byte header,
			// and the same row length; the last argument keeps entry 255 free as soon as
			// transparency is on.
			TestStream scan(bits);
			scan.Seek(32, SEEK_SET);
			OptimizedMapper optimized(&scan, int32(width), int32(height), int32(4 * width),
				transparency != 0);
			ASSERT_EQ(optimized.fStatus, B_OK);
			SlurpedGif gif = EncodeAndSlurp(bits,
				{.palette = 2, .transparency = transparency, .threshold = 100, .dither = true});
			EXPECT_EQ(IndexGrid(gif.rows),
				ReferenceDither(optimized, width, height, pixels, transparency, 100));
			gif = EncodeAndSlurp(bits,
				{.palette = 3, .transparency = transparency, .threshold = 100, .dither = true});
			EXPECT_EQ(IndexGrid(gif.rows),
				ReferenceDither(systemMapper, width, height, pixels, transparency, 100));
		}
	}
}

// Smooth gradients with a little noise, as in photographs: the errors run
// on over long stretches, through whole groups of rows and the rest of one.
TEST_F(BitmapToGifTest, DitheringGradientsMatchesTheReference)
{
	std::mt19937 random(11);
	PaletteMapper webSafe(kWebSafeColors, kWebSafeIndexMap, kWebSafeColorCount);
	webSafe.fTransparentIndex = 216;
	const color_map* system = system_colors();
	PaletteMapper systemMapper(system->color_list, system->index_map, 256);
	systemMapper.fTransparentIndex = B_TRANSPARENT_8_BIT;
	GreyMapper grey;
	// Some pixels at the left have the key's colour, which the errors around
	// them change or leave.
	const Rgba key{102, 51, 153, 0};
	for (auto [width, height] : {std::pair{64u, 17u}, std::pair{200u, 24u}, std::pair{23u, 8u}}) {
		std::vector<Rgba> pixels;
		for (uint32 y = 0; y < height; y++) {
			for (uint32 x = 0; x < width; x++) {
				// Adds -4 to 4. The clamp has to come before the cast to uint8, or a base of 0
				// with noise -4 would wrap to 252 and break the smooth gradient.
				auto noisy = [&random](uint32 base) {
					return uint8(std::clamp(int(base) + int(random() % 9) - 4, 0, 255));
				};
				Rgba pixel{noisy(x * 255 / width), noisy(40 + y * 20 / height),
					noisy(140 + (x + y) % 20), uint8(random() % 4 ? 255 : random())};
				// About half the pixels in the left third get the key's colour. Alpha 255 shows
				// that in mode 1 the colour alone decides.
				if (x < width / 3 && random() % 2)
					pixel = Rgba{key.red, key.green, key.blue, 255};
				pixels.push_back(pixel);
			}
		}
		std::vector<uint8> bits = MakeBits(width, height, pixels);
		for (int32 palette : {0, 1, 3}) {
			const ColorMapper& mapper = palette == 0 ? static_cast<const ColorMapper&>(webSafe)
				: palette == 1                       ? static_cast<const ColorMapper&>(grey)
													 : systemMapper;
			for (int32 transparency : {0, 1, 2}) {
				SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " palette "
					+ std::to_string(palette) + " transparency " + std::to_string(transparency));
				SlurpedGif gif = EncodeAndSlurp(bits,
					{.palette = palette,
						.transparency = transparency,
						.threshold = 100,
						.dither = true,
						.chromakey = key});
				std::string expected
					= ReferenceDither(mapper, width, height, pixels, transparency, 100, key);
				EXPECT_EQ(IndexGrid(gif.rows), expected);
				// Makes sure that the key really matched somewhere, otherwise the comparison would
				// pass without testing that branch. Indices are at most 255 and separated, so the
				// text 216 can only be that index.
				if (transparency == 1 && palette == 0) {
					EXPECT_NE(expected.find("216"), std::string::npos);
				}
			}
		}
	}
}

TEST_F(BitmapToGifTest, DitheringComparesTheKeyWithDitheredValues)
{
	// 25 + 7/16 x 25 makes the second pixel 35, the key's red: transparent,
	// with its error taken against entry 216 (black) and passed on.
	const Rgba key{35, 0, 0, 0};
	std::vector<Rgba> pixels = Fill(3, 2, Rgba{25, 0, 0});
	std::vector<uint8> bits = MakeBits(3, 2, pixels);
	SlurpedGif gif = EncodeAndSlurp(bits, {.transparency = 1, .dither = true, .chromakey = key});
	// The error 35 of the transparent pixel raises the third to 25 + 15 = 40, which maps to 36.
	// The second row becomes 39, 32 and 19, none of them the key.
	EXPECT_EQ(IndexGrid(gif.rows), "0 216 36\n36 36 0\n");
	PaletteMapper webSafe(kWebSafeColors, kWebSafeIndexMap, kWebSafeColorCount);
	webSafe.fTransparentIndex = 216;
	EXPECT_EQ(IndexGrid(gif.rows), ReferenceDither(webSafe, 3, 2, pixels, 1, 0, key));
	// Undithered, no pixel equals the key.
	gif = EncodeAndSlurp(bits, {.transparency = 1, .dither = false, .chromakey = key});
	EXPECT_EQ(IndexGrid(gif.rows), "0 0 0\n0 0 0\n");
}

TEST_F(BitmapToGifTest, InterlacedRowsInFourPassOrder)
{
	// Row y is the web-safe colour with index y.
	std::vector<Rgba> pixels;
	// Palette colours map to themselves, so the first index of a stored row tells which source row
	// it is.
	for (uint8 y = 0; y < 10; y++) {
		const rgb_color& color = kWebSafeColors[y];
		pixels.push_back(Rgba{color.red, color.green, color.blue});
		pixels.push_back(Rgba{color.red, color.green, color.blue});
	}
	std::vector<uint8> bits = MakeBits(2, 10, pixels);
	Encoded interlaced = Encode(bits, {.interlace = true});
	ASSERT_EQ(interlaced.status, B_OK);
	std::string order;
	// StoredRows gives the rows as they lie in the file, while SlurpGif puts them back in place.
	// The passes are every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd from
	// 1: 0 8, then 4, then 2 6, then 1 3 5 7 9.
	for (const std::vector<uint8>& row : StoredRows(interlaced.bytes))
		order += std::to_string(row[0]) + " ";
	EXPECT_EQ(order, "0 8 4 2 6 1 3 5 7 9 ");

	SlurpedGif gif = SlurpGif(interlaced.bytes);
	EXPECT_TRUE(gif.interlaced);
	SlurpedGif plain = EncodeAndSlurp(bits, {.interlace = false});
	EXPECT_FALSE(plain.interlaced);
	EXPECT_EQ(IndexGrid(gif.rows), IndexGrid(plain.rows));

	// Dithering runs top to bottom whatever the order of writing.
	SlurpedGif ditheredInterlaced = EncodeAndSlurp(MakeBits(3, 2, Fill(3, 2, Rgba{25, 0, 0})),
		{.transparency = 0, .dither = true, .interlace = true});
	EXPECT_EQ(IndexGrid(ditheredInterlaced.rows), "0 36 0\n0 36 0\n");
}

struct RefusalCase {
	const char* name;
	std::vector<uint8> bits;
	Overrides overrides;
	status_t status;
};

// Supplies the pixel bytes behind a header, so that a case is refused for its header or settings
// and not for lack of data.
std::vector<uint8> Padded(std::vector<uint8> header, size_t pixelBytes)
{
	header.insert(header.end(), pixelBytes, 0x80);
	return header;
}

TEST_F(BitmapToGifTest, RefusedBeforeAnythingIsWritten)
{
	// Most cases miss a limit by one step: rowBytes 7 where two pixels need 8, dataSize 15 where
	// two rows need 16, and a right bound of 65535, which means 65536 columns where GIF's 16-bit
	// width ends at 65535.
	const RefusalCase cases[] = {
		{"empty stream", {}, {}, B_NO_TRANSLATOR},
		{"31-byte header", std::vector<uint8>(31, 0), {}, B_NO_TRANSLATOR},
		{"B_CMAP8", Padded(MakeBitsHeader(0, 0, 1, 1, 8, B_CMAP8, 16), 16), {}, B_NO_TRANSLATOR},
		{"reversed bounds", Padded(MakeBitsHeader(0, 0, -1, 1, 8, B_RGBA32, 16), 16), {},
			B_ILLEGAL_DATA},
		{"NaN bound", Padded(MakeBitsHeader(0, 0, NAN, 1, 8, B_RGBA32, 16), 16), {},
			B_ILLEGAL_DATA},
		{"rowBytes below 4 x width", Padded(MakeBitsHeader(0, 0, 1, 1, 7, B_RGBA32, 16), 16), {},
			B_ILLEGAL_DATA},
		{"dataSize below the rows", Padded(MakeBitsHeader(0, 0, 1, 1, 8, B_RGBA32, 15), 16), {},
			B_ILLEGAL_DATA},
		{"overflowing size", MakeBitsHeader(0, 0, 1e9f, 1e9f, 0xFFFFFFF0u, B_RGBA32, 0xFFFFFFFFu),
			{}, B_ILLEGAL_DATA},
		{"wider than a GIF holds",
			Padded(MakeBitsHeader(0, 0, 65535, 0, 4 * 65536, B_RGBA32, 4 * 65536), 16), {},
			B_NO_TRANSLATOR},
		{"palette 5", Padded(MakeBitsHeader(0, 0, 1, 1, 8, B_RGBA32, 16), 16), {.palette = 5},
			B_BAD_VALUE},
		{"palette -1", Padded(MakeBitsHeader(0, 0, 1, 1, 8, B_RGBA32, 16), 16), {.palette = -1},
			B_BAD_VALUE},
	};
	for (const RefusalCase& entry : cases) {
		SCOPED_TRACE(entry.name);
		Encoded encoded = Encode(entry.bits, entry.overrides);
		EXPECT_EQ(encoded.status, entry.status);
		// Not even the trailer may be there, unlike in failures after the GIF file has been
		// opened.
		EXPECT_TRUE(encoded.bytes.empty());
	}
}

TEST_F(BitmapToGifTest, HeaderReadError)
{
	TestStream source(MakeBits(1, 1, {kRed}));
	source.FailRead(1, B_IO_ERROR);
	TestStream destination;
	// The stream's own error has to come through; it is not to be confused with a short header,
	// which gives B_NO_TRANSLATOR.
	EXPECT_EQ(BitmapToGif(&source, &destination, nullptr), B_IO_ERROR);
	EXPECT_TRUE(destination.Data().empty());
}

TEST_F(BitmapToGifTest, HeaderIsReadFromTheStart)
{
	TestStream source(MakeBits(1, 1, {kRed}));
	source.Seek(20, SEEK_SET);
	TestStream destination;
	EXPECT_EQ(BitmapToGif(&source, &destination, nullptr), B_OK);
	EXPECT_EQ(IndexGrid(SlurpGif(destination.Data()).rows), "180\n");
}

TEST_F(BitmapToGifTest, RowReadErrorKeepsWhatWasWrittenAndTheTrailer)
{
	for (int palette : {0, 2}) {
		SCOPED_TRACE(palette);
		TestStream source(MakeBits(3, 8, Fill(3, 8, kRed)));
		// Read 1 is the header; with the optimized palette the scan reads the
		// eight rows first.
		int fifthRow = palette == 2 ? 1 + 8 + 5 : 1 + 5;
		// Reads are counted from 1, so the fifth row is read 6, or read 14 with the optimized
		// palette, whose scan uses reads 2 to 9. Either way the header and colour table are
		// already out when the read fails.
		source.FailRead(fifthRow, B_IO_ERROR);
		TestStream destination;
		BMessage extension = MakeExtension({.palette = palette});
		EXPECT_EQ(BitmapToGif(&source, &destination, &extension), B_IO_ERROR);
		const std::vector<uint8>& bytes = destination.Data();
		ASSERT_GT(bytes.size(), 13u + 768u);
		EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 6}), "47 49 46 38 39 61");
		EXPECT_EQ(bytes.back(), 0x3B);
	}
}

TEST_F(BitmapToGifTest, RowReadErrorOnAnyRowOfNarrowImages)
{
	// Also where the failing read is the first of the rows mapped together,
	// so that no row of the group came.
	for (uint32 width : {1u, 2u, 5u}) {
		for (bool dither : {false, true}) {
			for (bool interlace : {false, true}) {
				for (int row = 0; row < 8; row++) {
					SCOPED_TRACE(std::to_string(width) + " wide, row " + std::to_string(row)
						+ (dither ? ", dithered" : "") + (interlace ? ", interlaced" : ""));
					TestStream source(MakeBits(width, 8, Fill(width, 8, Rgba{25, 0, 0})));
					// Read 1 is the header, so row 0 is read 2 and row 7 is read 9.
					source.FailRead(1 + row + 1, B_IO_ERROR);
					TestStream destination;
					BMessage extension = MakeExtension({.dither = dither, .interlace = interlace});
					EXPECT_EQ(BitmapToGif(&source, &destination, &extension), B_IO_ERROR);
					ASSERT_FALSE(destination.Data().empty());
					EXPECT_EQ(destination.Data().back(), 0x3B);
				}
			}
		}
	}
}

TEST_F(BitmapToGifTest, OptimizedScanFailureLeavesOnlyTheTrailer)
{
	TestStream source(MakeBits(3, 8, Fill(3, 8, kRed)));
	// Read 3 is the second row of the scan. The palette is not known yet, so no signature or
	// screen descriptor has been written, and closing adds just the trailer.
	source.FailRead(3, B_IO_ERROR);
	TestStream destination;
	BMessage extension = MakeExtension({.palette = 2});
	EXPECT_EQ(BitmapToGif(&source, &destination, &extension), B_IO_ERROR);
	EXPECT_EQ(Hex(destination.Data()), "3B");
}

TEST_F(BitmapToGifTest, WriteFailureIsGiflibsWriteError)
{
	for (int failing : {1, 2, 3, 6}) {
		SCOPED_TRACE(failing);
		TestStream source(MakeBits(4, 4, Fill(4, 4, kRed)));
		TestStream destination;
		// From this write on nothing gets through, the trailer included. The stream reports
		// B_DEVICE_FULL, but the caller sees the error giflib makes of it.
		destination.FailWritesFrom(failing, B_DEVICE_FULL);
		EXPECT_EQ(BitmapToGif(&source, &destination, nullptr), B_ILLEGAL_DATA);
	}
}

TEST_F(BitmapToGifTest, EachFailingWriteKeepsWhatCameBeforeAndTheTrailer)
{
	// Whichever write fails, the writes before it stay, the trailer follows,
	// and giflib's write failure is reported (giflib names the failure of
	// the image's last data blocks "disk full").
	std::vector<uint8> bits = MakeBits(4, 3, Fill(4, 3, kRed));
	TestStream source(bits);
	TestStream complete;
	ASSERT_EQ(BitmapToGif(&source, &complete, nullptr), B_OK);
	// A complete encode records where each write starts. The file left by a failure at write n
	// must be exactly the bytes before that position, plus the trailer.
	std::vector<TestStream::Call> writes = complete.CallsOf(TestStream::kWrite);
	ASSERT_GT(writes.size(), 3u);
	for (size_t n = 1; n <= writes.size(); n++) {
		SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes.size()));
		TestStream input(bits);
		TestStream destination;
		destination.FailWrite(int(n), B_IO_ERROR);
		status_t status = BitmapToGif(&input, &destination, nullptr);
		EXPECT_TRUE(status == B_ILLEGAL_DATA || status == B_DEVICE_FULL) << status;
		std::vector<uint8> expected(complete.Data().begin(),
			complete.Data().begin() + writes[n - 1].position);
		// The last write is the trailer itself; when that one fails, nothing follows it.
		if (n < writes.size())
			expected.push_back(0x3B);
		EXPECT_EQ(Hex(destination.Data()), Hex(expected));
	}
}

TEST_F(BitmapToGifTest, ShortDataGivesDefinedPixels)
{
	// The data ends after the first row and one pixel: the second row takes
	// that pixel and keeps the rest of the row buffer, and later rows repeat
	// the row buffer.
	std::vector<uint8> bits = MakeBits(3, 3, Fill(3, 3, kRed));
	bits.resize(32 + 12 + 4);
	// Pixels are stored as blue, green, red, alpha, so offset 2 is red. Blue and green are already
	// 0 in kRed, and clearing this byte leaves black, index 0.
	bits[32 + 12 + 2] = 0;  // the second row's first pixel is black
	SlurpedGif gif = EncodeAndSlurp(bits, {.transparency = 0});
	EXPECT_EQ(IndexGrid(gif.rows), "180 180 180\n0 180 180\n0 180 180\n");
	// A read that comes short in the first row (the stream takes it as the
	// end of its data): the missing bytes of the first row are 0, which is
	// transparent black.
	for (int transparency : {0, 2}) {
		TestStream source(MakeBits(3, 2, Fill(3, 2, kRed)));
		// Read 2 is the first row and delivers 4 of its 12 bytes, which is one pixel. The reads
		// after it give nothing, so the red pixels still in the source must not show up in the
		// grid.
		source.ShortRead(2, 4);
		source.ShortRead(3, 0);
		source.ShortRead(4, 0);
		TestStream destination;
		BMessage extension = MakeExtension({.transparency = transparency});
		ASSERT_EQ(BitmapToGif(&source, &destination, &extension), B_OK);
		EXPECT_EQ(IndexGrid(SlurpGif(destination.Data()).rows),
			transparency == 0 ? "180 0 0\n180 0 0\n" : "180 216 216\n180 216 216\n");
	}
}

TEST_F(BitmapToGifTest, FewerBytesThanOneRowAreRefusedBeforeAnyAllocation)
{
	struct Case {
		const char* name;
		uint32 width;
		uint32 height;
		size_t pixelBytes;  // bytes after the header
		status_t status;
	};
	const Case cases[] = {
		{"header only, 32767 x 32767", 32767, 32767, 0, B_ILLEGAL_DATA},
		{"header only, 1 x 1", 1, 1, 0, B_ILLEGAL_DATA},
		{"one byte short of a row", 3, 5, 11, B_ILLEGAL_DATA},
		{"exactly one row", 3, 5, 12, B_OK},
	};
	for (const Case& c : cases) {
		for (bool interlace : {false, true}) {
			SCOPED_TRACE(std::string(c.name) + (interlace ? ", interlaced" : ""));
			// The product still fits in 32 bits for the largest case: 4 x 32767 x 32767 is
			// 4294705156, just below 2^32, so the header itself is consistent and just the data is
			// missing.
			std::vector<uint8> bits = MakeBitsHeader(0, 0, float(c.width - 1), float(c.height - 1),
				4 * c.width, B_RGBA32, 4 * c.width * c.height);
			bits.resize(bits.size() + c.pixelBytes, 0x40);
			// An argument of 0 makes no allocation fail but restarts the count, so the number read
			// after the encode belongs to that encode alone.
			FailNothrowAllocation(0);
			Encoded encoded = Encode(bits, {.interlace = interlace});
			int allocations = NothrowAllocationCount();
			EXPECT_EQ(encoded.status, c.status);
			if (c.status != B_OK) {
				EXPECT_TRUE(encoded.bytes.empty());
				EXPECT_EQ(allocations, 0);
			}
		}
	}
}

// Rows the stream does not hold are not held for the interlaced passes: the
// interlaced file has the rows of the plain one, also where the data ends
// early or pauses (reads that give nothing, then data again), dithered or
// not, and memory follows the rows read.
TEST_F(BitmapToGifTest, InterlacedRowsAfterTheDataEndsAreNotHeld)
{
	const uint32 width = 37;
	const uint32 height = 300;
	std::vector<Rgba> pixels(size_t(width) * height);
	std::mt19937 random(12);
	for (Rgba& pixel : pixels)
		pixel = Rgba{uint8(random()), uint8(random()), uint8(random()), uint8(random())};
	std::vector<uint8> full = MakeBits(width, height, pixels);
	struct Case {
		const char* name;
		size_t rows;  // rows of data in the stream
		size_t extraBytes = 0;  // and bytes of the next row
		int pauseFrom = 0;  // reads pauseFrom ... pauseTo give nothing
		int pauseTo = 0;
	};
	const Case cases[] = {
		{"one row", 1},
		{"a row and a half", 1, width * 2},
		{"70 rows", 70},
		{"every row", height},
		// Read 1 is the header, read 2 + y row y: rows 10 ... 98 give
		// nothing, later rows come; rows from 40 on give nothing.
		{"a pause", height, 0, 2 + 10, 2 + 99},
		{"a pause to the end", height, 0, 2 + 40, 2 + int(height)},
	};
	for (const Case& c : cases) {
		for (bool dither : {false, true}) {
			SCOPED_TRACE(std::string(c.name) + (dither ? ", dithered" : ""));
			std::vector<uint8> bits(full.begin(),
				full.begin() + 32 + c.rows * width * 4 + c.extraBytes);
			Overrides overrides{.transparency = 2, .dither = dither};
			std::vector<uint8> encodedRows[2];
			int allocations[2] = {};
			// The plain encode runs first and fills index 0; the interlaced one fills index 1 and
			// is measured against it.
			for (bool interlace : {false, true}) {
				TestStream source(bits);
				// The range stops before pauseTo: 12 and 101 silence reads 12 to 100, which are
				// rows 10 to 98. A pauseFrom of 0 means no pause.
				for (int n = c.pauseFrom; n > 0 && n < c.pauseTo; n++)
					source.ShortRead(n, 0);
				TestStream destination;
				overrides.interlace = interlace;
				BMessage extension = MakeExtension(overrides);
				FailNothrowAllocation(0);
				ASSERT_EQ(BitmapToGif(&source, &destination, &extension), B_OK);
				allocations[interlace] = NothrowAllocationCount();
				SlurpedGif gif = SlurpGif(destination.Data());
				ASSERT_EQ(gif.error, 0);
				EXPECT_EQ(gif.interlaced, interlace);
				encodedRows[interlace] = std::vector<uint8>();
				for (const std::vector<uint8>& row : gif.rows)
					encodedRows[interlace].insert(encodedRows[interlace].end(), row.begin(),
						row.end());
			}
			EXPECT_EQ(encodedRows[1], encodedRows[0]);
			// The held rows come in blocks of 64 rows, each an allocation of
			// its own; the plain encode holds none. The interlaced one adds
			// the saved errors and the repeated row.
			size_t heldRows = c.pauseFrom > 0 && c.pauseTo < 2 + int(height) ? height
				: c.pauseFrom > 0 ? size_t(c.pauseFrom - 2)
								  : c.rows;
			// Rounds up to whole blocks, with at least one: 70 rows need 2 blocks, 300 rows need
			// 5, and 1 or 40 rows need 1.
			int blocks = int((std::max<size_t>(heldRows, 1) + 63) / 64);
			EXPECT_LE(allocations[1], allocations[0] + 2 + blocks);
		}
	}
}

TEST_F(BitmapToGifTest, NoMemoryOnEveryAllocation)
{
	std::vector<uint8> bits = MakeBits(5, 4, Fill(5, 4, kRed));
	for (int palette = 0; palette < 4; palette++) {
		for (bool interlace : {false, true}) {
			SCOPED_TRACE(std::to_string(palette) + (interlace ? " interlaced" : ""));
			// Dithering and interlacing both need buffers of their own, so switching them on
			// brings more allocations under test.
			Overrides overrides{.palette = palette, .dither = true, .interlace = interlace};
			Encoded expected = Encode(bits, overrides);
			ASSERT_EQ(expected.status, B_OK);
			// Fails the first allocation, then the second, and so on, without knowing how many
			// there are. Once fewer than n were seen, the failure was never reached: that run must
			// equal the undisturbed one, and it ends the loop.
			for (int n = 1;; n++) {
				FailNothrowAllocation(n);
				Encoded encoded = Encode(bits, overrides);
				int seen = NothrowAllocationCount();
				// Switched off before the checks, so that the failure cannot hit anything outside
				// the encode. The count has to be read first, because this call restarts it.
				FailNothrowAllocation(0);
				if (seen < n) {
					EXPECT_EQ(encoded.status, B_OK);
					EXPECT_EQ(encoded.bytes, expected.bytes);
					break;
				}
				EXPECT_EQ(encoded.status, B_NO_MEMORY) << n;
				// Nothing of the image, at most the trailer of the close.
				EXPECT_LE(encoded.bytes.size(), 1u);
			}
		}
	}
}

TEST_F(BitmapToGifTest, SettingsFileAndExtension)
{
	// A settings file saying greyscale, no transparency; the call's
	// ioExtension overrides only what it names.
	GifSettings stored;
	stored.palette = 1;
	stored.transparency = 0;
	SaveSettings(stored);
	// Drops the settings in use, so that the next encode reads the file just saved.
	ResetSettingsForTesting();
	std::vector<uint8> bits = MakeBits(2, 1, {{255, 255, 255}, {0, 0, 0, 0}});
	SlurpedGif fromFile = SlurpGif(Encode(bits, {}, false).bytes);
	EXPECT_EQ(IndexGrid(fromFile.rows), "255 0\n");
	EXPECT_FALSE(fromFile.hasControl);
	// Only the transparency is overridden. White stays 255, and the transparent pixel becomes 128,
	// the greyscale palette's index, which shows that the palette still comes from the file.
	SlurpedGif overridden = EncodeAndSlurp(bits, {.transparency = 2});
	EXPECT_EQ(IndexGrid(overridden.rows), "255 128\n");
	// The override ends with the call.
	SlurpedGif again = SlurpGif(Encode(bits, {}, false).bytes);
	EXPECT_EQ(IndexGrid(again.rows), "255 0\n");
	EXPECT_TRUE(SlurpGif(Encode(bits, {.interlace = true}).bytes).interlaced);
	EXPECT_FALSE(SlurpGif(Encode(bits, {}, false).bytes).interlaced);
}

}  // namespace
