// The "Best" palette through the built add-on: table sizes, exact colours
// when they fit, transparency, dithering, the speed setting, and the add-on
// unloaded and loaded again while libimagequant's threads wait.
#include <cmath>

#include <gtest/gtest.h>

#include "AnimSupport.h"
#include "TranslatorFormats.h"

namespace {

constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kGif = FourCC("GIF ");

// width x height pixels of colours colours, in runs, all opaque.
Picture Colours(uint32 width, uint32 height, uint32 colours)
{
	Picture picture{width, height, {}};
	for (uint32 i = 0; i < width * height; i++) {
		uint32 c = (i * colours) / (width * height);
		picture.rgba.insert(picture.rgba.end(),
			{uint8(c * 37), uint8(c * 91 >> 1), uint8(255 - c), 255});
	}
	return picture;
}

// A smooth photo-like picture with thousands of colours.
Picture Gradient(uint32 width, uint32 height)
{
	Picture picture{width, height, {}};
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			double r = 128 + 127 * std::sin(x * 0.07) * std::cos(y * 0.05);
			picture.rgba.insert(picture.rgba.end(),
				{uint8(r), uint8(x * 255 / width), uint8(y * 255 / height), 255});
		}
	}
	return picture;
}

double Psnr(const Picture& a, const Picture& b)
{
	double sum = 0;
	size_t count = 0;
	for (size_t i = 0; i < a.rgba.size(); i += 4) {
		for (int c = 0; c < 3; c++, count++)
			sum += std::pow(double(a.rgba[i + c]) - b.rgba[i + c], 2);
	}
	return sum == 0 ? 99 : 10 * std::log10(255.0 * 255 * count / sum);
}

BMessage Best(int32 transparency, bool dither = false)
{
	BMessage message;
	message.AddInt32("palette", 4);
	message.AddInt32("transparency", transparency);
	message.AddBool("dither", dither);
	return message;
}

class BestPaletteTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("XDG_CONFIG_HOME", MakeTempDir("best-config").c_str(), 1);
		ASSERT_TRUE(fWicket.IsLoaded());
	}

	Translated Encode(const Picture& picture, BMessage message)
	{
		return TranslateWith(fWicket, BitsOf(picture), kBits, kGif, &message);
	}

	LoadedAddOn fWicket{"Wicket"};
};

TEST_F(BestPaletteTest, FewColoursAreKeptExactlyInTheSmallestTable)
{
	struct Case {
		uint32 colours;
		int32 transparency;
		int tableSize;
	};
	// With transparency on, one entry more is kept for transparent pixels.
	const Case cases[] = {{1, 0, 2}, {2, 0, 2}, {3, 0, 4}, {2, 2, 4}, {5, 0, 8}, {17, 0, 32},
		{128, 0, 128}, {128, 2, 256}, {200, 0, 256}, {255, 2, 256}, {256, 0, 256}};
	for (const Case& entry : cases) {
		SCOPED_TRACE(std::to_string(entry.colours) + " colours, transparency "
			+ std::to_string(entry.transparency));
		Picture picture = Colours(64, 16, entry.colours);
		Translated gif = Encode(picture, Best(entry.transparency));
		ASSERT_EQ(gif.status, B_OK);
		GifInfo info = ReadGifInfo(gif.bytes);
		ASSERT_EQ(info.error, 0);
		EXPECT_EQ(info.globalColors, entry.tableSize);
		ASSERT_EQ(info.frames.size(), 1u);
		EXPECT_EQ(info.frames[0].delay >= 0, entry.transparency != 0);
		EXPECT_EQ(DecodeFirstImage(gif.bytes), picture);
	}
}

TEST_F(BestPaletteTest, TransparentPixelsTakeTheirEntryAndDoNotVote)
{
	// 255 colours and a block of transparent pixels whose colours would be
	// many more: the opaque colours all fit exactly.
	Picture picture = Colours(64, 16, 255);
	Picture expected = picture;
	for (size_t i = 0; i < 64 * 4; i++) {
		uint8* pixel = &picture.rgba[i * 4];
		pixel[0] = uint8(i);
		pixel[1] = uint8(i * 7);
		pixel[3] = 10;
		expected.rgba[i * 4 + 3] = 0;
	}
	Translated gif = Encode(picture, Best(2));
	ASSERT_EQ(gif.status, B_OK);
	GifInfo info = ReadGifInfo(gif.bytes);
	ASSERT_EQ(info.frames.size(), 1u);
	ASSERT_GE(info.frames[0].transparent, 0);
	std::string where;
	EXPECT_TRUE(LooksTheSame(DecodeFirstImage(gif.bytes), expected, &where)) << where;

	// Chroma key: the key's colour is transparent whatever its alpha.
	Picture keyed = Colours(8, 8, 4);
	BMessage message = Best(1);
	const uint8 key[4] = {keyed.rgba[0], keyed.rgba[1], keyed.rgba[2], 0};
	message.AddData("chromakey", B_RGB_COLOR_TYPE, key, 4);
	Translated chroma = Encode(keyed, message);
	ASSERT_EQ(chroma.status, B_OK);
	Picture decoded = DecodeFirstImage(chroma.bytes);
	for (size_t i = 0; i < decoded.rgba.size(); i += 4) {
		bool isKey = memcmp(&keyed.rgba[i], key, 3) == 0;
		EXPECT_EQ(decoded.rgba[i + 3], isKey ? 0 : 255) << "pixel " << i / 4;
	}
}

// With transparency alpha a pixel is transparent when its alpha is below the
// threshold: one whose alpha is the threshold itself stays opaque.
TEST_F(BestPaletteTest, OnlyAlphaBelowTheThresholdIsTransparent)
{
	struct Case {
		int32 threshold;
		uint8 alpha;
		bool transparent;
	};
	const Case cases[] = {{128, 127, true}, {128, 128, false}, {128, 129, false}, {1, 0, true},
		{1, 1, false}, {255, 254, true}, {255, 255, false}};
	for (const Case& entry : cases) {
		SCOPED_TRACE("threshold " + std::to_string(entry.threshold) + ", alpha "
			+ std::to_string(entry.alpha));
		Picture picture{2, 1, {200, 10, 60, 255, 30, 140, 220, entry.alpha}};
		BMessage message = Best(2);
		message.AddInt32("threshold", entry.threshold);
		Translated gif = Encode(picture, message);
		ASSERT_EQ(gif.status, B_OK);
		Picture decoded = DecodeFirstImage(gif.bytes);
		ASSERT_EQ(decoded.rgba.size(), 8u);
		EXPECT_EQ(decoded.rgba[3], 255);
		EXPECT_EQ(decoded.rgba[7], entry.transparent ? 0 : 255);
	}
}

TEST_F(BestPaletteTest, ManyColoursAreFittedAndDitheringChangesThePixels)
{
	Picture picture = Gradient(96, 64);
	Translated plain = Encode(picture, Best(0));
	Translated dithered = Encode(picture, Best(0, true));
	ASSERT_EQ(plain.status, B_OK);
	ASSERT_EQ(dithered.status, B_OK);
	GifInfo info = ReadGifInfo(plain.bytes);
	EXPECT_EQ(info.globalColors, 256);
	EXPECT_EQ(info.frames[0].delay, -1);  // no graphic control block without transparency
	Picture fitted = DecodeFirstImage(plain.bytes);
	// The web-safe palette gets about 26 dB here; a fitted table much more.
	EXPECT_GT(Psnr(picture, fitted), 31.0);
	EXPECT_NE(DecodeFirstImage(dithered.bytes), fitted);
	EXPECT_GT(Psnr(picture, DecodeFirstImage(dithered.bytes)), 30.0);

	// The speed setting is libimagequant's: the slowest is no worse.
	BMessage slow = Best(0);
	slow.AddInt32("speed", 1);
	Translated slowGif = Encode(picture, slow);
	ASSERT_EQ(slowGif.status, B_OK);
	EXPECT_GE(Psnr(picture, DecodeFirstImage(slowGif.bytes)), Psnr(picture, fitted) - 0.5);
}

TEST_F(BestPaletteTest, InterlacedBestReadsBackTheSame)
{
	Picture picture = Colours(16, 19, 9);
	BMessage message = Best(0);
	message.AddBool("interlace", true);
	Translated gif = Encode(picture, message);
	ASSERT_EQ(gif.status, B_OK);
	EXPECT_EQ(DecodeFirstImage(gif.bytes), picture);
}

// libimagequant's worker threads outlive a call; unloading the add-on
// between calls must not pull the code from under them.
TEST(BestPaletteLifetime, AddOnUnloadedAndLoadedAgainBetweenFits)
{
	setenv("XDG_CONFIG_HOME", MakeTempDir("best-lifetime").c_str(), 1);
	Picture picture = Gradient(64, 64);
	for (int round = 0; round < 3; round++) {
		LoadedAddOn wicket("Wicket");
		ASSERT_TRUE(wicket.IsLoaded());
		BMessage message = Best(0, round % 2 == 1);
		EXPECT_EQ(TranslateWith(wicket, BitsOf(picture), kBits, kGif, &message).status, B_OK);
	}
}

}  // namespace

namespace {

// The panel's fifth palette item chooses "Best", saved as palette 4, which
// the next translation uses.
TEST(BestPalettePanel, TheFifthMenuItemChoosesBestForLaterTranslations)
{
	const std::string config = MakeTempDir("best-panel");
	const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + config};
	CommandResult panel
		= RunTranskit({"panel", "Wicket", "--do", "select palette=Best"}, "", environment);
	ASSERT_EQ(panel.exitCode, 0) << panel.err;
	EXPECT_NE(panel.out.find("shows \"Best\""), std::string::npos) << panel.out;
	std::vector<uint8> saved = ReadFileBytes(config + "/transkit/KX_Wicket");
	ASSERT_EQ(saved.size(), 20u);
	EXPECT_EQ(saved[4], 4);

	const std::string directory = MakeTempDir("best-panel-out");
	Picture picture = Colours(16, 8, 3);
	WriteFileBytes(directory + "/in.bits", BitsOf(picture));
	CommandResult translated
		= RunTranskit({"translate", "--to", "gif", directory + "/in.bits", directory + "/out.gif"},
			"", environment);
	ASSERT_EQ(translated.exitCode, 0) << translated.err;
	// Three colours and the transparent entry: a table of 4, not 256.
	EXPECT_EQ(ReadGifInfo(ReadFileBytes(directory + "/out.gif")).globalColors, 4);
}

}  // namespace
