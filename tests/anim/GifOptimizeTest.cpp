// The GIF writer's optimizer (optimize=1 ... 3): the composed frames of what
// it writes, read back through giflib, are the composed frames it was given,
// on hand-made animations (transparency, a hole that must be cleared, a
// sprite that comes and goes, frames larger than the screen, two colours)
// and on real ones, and of stills against the same still written without
// it, with every palette, transparency mode, dithering and interlacing;
// each level writes no more than the plain writer, with
// one global table; a value out of range is clamped; a stream broken in a
// later frame is refused before anything is written.
#include <gtest/gtest.h>

#include "AnimSupport.h"
#include "TranslatorExtensions.h"
#include "TranslatorFormats.h"

namespace {

constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kGif = FourCC("GIF ");
constexpr uint32 kKmed = FourCC("kmed");

// A background of 192 colours with a sprite that comes and goes: leaving the
// screen as it was before the sprite (restore to previous) is cheapest.
std::vector<Picture> BlinkingSprite()
{
	Picture background{48, 32, {}};
	for (uint32 y = 0; y < 32; y++) {
		for (uint32 x = 0; x < 48; x++)
			background.rgba.insert(background.rgba.end(),
				{uint8(x / 4 * 20), uint8(y / 4 * 30), uint8((x ^ y) & 1 ? 90 : 10), 255});
	}
	Picture sprite = background;
	Paint(&sprite, 20, 10, 30, 20, {255, 0, 0, 255});
	return {background, sprite, background, sprite, background};
}

// Transparency in the input, a hole the next frame needs cleared.
std::vector<Picture> MovingSquare()
{
	Picture first = Solid(40, 30, {20, 40, 200, 255});
	Paint(&first, 0, 0, 40, 3, {0, 0, 0, 0});
	Paint(&first, 2, 2, 10, 10, {250, 250, 0, 255});
	Picture second = Solid(40, 30, {20, 40, 200, 255});
	Paint(&second, 12, 5, 20, 13, {250, 250, 0, 255});
	Picture third = second;
	Paint(&third, 30, 20, 36, 26, {0, 0, 0, 0});
	return {first, second, third, first};
}

// Two colours only, no transparency.
std::vector<Picture> TwoColours()
{
	std::vector<Picture> frames;
	for (uint32 i = 0; i < 4; i++) {
		Picture frame = Solid(16, 16, {0, 0, 0, 255});
		Paint(&frame, i * 4, 0, i * 4 + 4, 16, {255, 255, 255, 255});
		frames.push_back(frame);
	}
	return frames;
}

BMessage Settings(int32 palette, int32 optimize, bool interlace = false, bool dither = false)
{
	BMessage message;
	message.AddInt32("palette", palette);
	message.AddBool("interlace", interlace);
	message.AddBool("dither", dither);
	message.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	if (optimize >= 0)
		message.AddInt32("optimize", optimize);
	return message;
}

class GifOptimizeTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("XDG_CONFIG_HOME", MakeTempDir("optimize-config").c_str(), 1);
		ASSERT_TRUE(fWicket.IsLoaded());
	}

	void ExpectSameFrames(const KmedFrames& got, const KmedFrames& want)
	{
		ASSERT_EQ(got.frames.size(), want.frames.size());
		EXPECT_EQ(got.times, want.times);
		for (size_t i = 0; i < want.frames.size(); i++) {
			std::string where;
			EXPECT_TRUE(LooksTheSame(got.frames[i], want.frames[i], &where))
				<< "frame " << i << ": " << where;
		}
	}

	// Writes composed frames at each level; every level's frames equal the
	// input's, and each level's file is no larger than the plain writer's.
	// The sizes of levels 0 ... 3.
	std::vector<size_t> CheckLevels(const std::vector<uint8>& kmed, int32 palette,
		bool interlace = false, bool dither = false)
	{
		BMessage plainMessage = Settings(palette, -1, interlace, dither);
		Translated plain = TranslateWith(fWicket, kmed, kKmed, kGif, &plainMessage);
		EXPECT_EQ(plain.status, B_OK);
		const KmedFrames want = ComposeBack(fWicket, plain.bytes);
		std::vector<size_t> sizes;
		for (int32 level = 0; level <= 3; level++) {
			SCOPED_TRACE("optimize " + std::to_string(level));
			BMessage message = Settings(palette, level, interlace, dither);
			Translated gif = TranslateWith(fWicket, kmed, kKmed, kGif, &message);
			EXPECT_EQ(gif.status, B_OK);
			if (level == 0) {
				EXPECT_EQ(gif.bytes, plain.bytes);
			}
			EXPECT_LE(gif.bytes.size(), plain.bytes.size());
			ExpectSameFrames(ComposeBack(fWicket, gif.bytes), want);
			sizes.push_back(gif.bytes.size());
		}
		return sizes;
	}

	LoadedAddOn fWicket{"Wicket"};
};

TEST_F(GifOptimizeTest, HandMadeAnimationsKeepTheirComposedFrames)
{
	struct Case {
		const char* name;
		std::vector<Picture> frames;
	};
	Picture wide = Solid(60, 40, {10, 200, 30, 255});
	Paint(&wide, 50, 30, 60, 40, {200, 10, 30, 255});
	const Case cases[] = {{"blinking sprite", BlinkingSprite()}, {"moving square", MovingSquare()},
		{"two colours", TwoColours()},
		// Frames larger than the screen: what lies outside is not shown.
		{"larger than the screen", {wide, Solid(60, 40, {10, 200, 30, 255}), wide}}};
	for (const Case& entry : cases) {
		SCOPED_TRACE(entry.name);
		std::vector<uint32> times;
		for (size_t i = 0; i < entry.frames.size(); i++)
			times.push_back(uint32(10 * (i + 1)));
		const uint32 width = entry.frames[0].width == 60 ? 40 : entry.frames[0].width;
		const uint32 height = entry.frames[0].width == 60 ? 30 : entry.frames[0].height;
		const std::vector<uint8> kmed = KmedOf(width, height, entry.frames, times);
		for (int32 palette : {0, 2, 4}) {
			SCOPED_TRACE("palette " + std::to_string(palette));
			CheckLevels(kmed, palette);
		}
		// Interlaced rows, and a fixed palette's dithering.
		CheckLevels(kmed, 2, true, false);
		CheckLevels(kmed, 1, false, true);
	}
}

TEST_F(GifOptimizeTest, OneSmallGlobalTableLeftPixelsAndRestoreToPrevious)
{
	// The blinking sprite: one global table of its colours and the
	// transparent entry, no local tables, and the sprite restored to
	// previous from level 2.
	const std::vector<uint8> kmed = KmedOf(48, 32, BlinkingSprite(), {10, 20, 30, 40, 50});
	for (int32 level = 1; level <= 3; level++) {
		SCOPED_TRACE(level);
		BMessage message = Settings(2, level);
		Translated gif = TranslateWith(fWicket, kmed, kKmed, kGif, &message);
		ASSERT_EQ(gif.status, B_OK);
		GifInfo info = ReadGifInfo(gif.bytes);
		ASSERT_EQ(info.error, 0);
		ASSERT_EQ(info.frames.size(), 5u);
		EXPECT_GT(info.globalColors, 0);
		for (const GifFrame& frame : info.frames)
			EXPECT_FALSE(frame.localTable);
		bool restoresPrevious = false;
		for (const GifFrame& frame : info.frames)
			restoresPrevious |= frame.disposal == 3;
		EXPECT_EQ(restoresPrevious, level >= 2);
	}
	// Two colours and no transparent pixel: a table of two, the frames that
	// show both drawn whole.
	BMessage message = Settings(2, 1);
	Translated gif
		= TranslateWith(fWicket, KmedOf(16, 16, TwoColours(), {1, 2, 3, 4}), kKmed, kGif, &message);
	ASSERT_EQ(gif.status, B_OK);
	EXPECT_EQ(ReadGifInfo(gif.bytes).globalColors, 2);
}

// A peer composes the same frames: ImageMagick's -coalesce of what level 3
// writes (restore to previous and to background, transparency in the input).
TEST_F(GifOptimizeTest, ImageMagickCoalescesTheSameFrames)
{
	const std::string directory = MakeTempDir("optimize-peer");
	struct Case {
		const char* name;
		std::vector<Picture> frames;
	};
	for (const Case& entry : {Case{"sprite", BlinkingSprite()}, Case{"square", MovingSquare()}}) {
		for (int32 palette : {0, 2}) {
			SCOPED_TRACE(std::string(entry.name) + ", palette " + std::to_string(palette));
			std::vector<uint32> times;
			for (size_t i = 0; i < entry.frames.size(); i++)
				times.push_back(uint32(5 * (i + 1)));
			const std::vector<uint8> kmed
				= KmedOf(entry.frames[0].width, entry.frames[0].height, entry.frames, times);
			BMessage message = Settings(palette, 3);
			Translated gif = TranslateWith(fWicket, kmed, kKmed, kGif, &message);
			ASSERT_EQ(gif.status, B_OK);
			// The frames as the add-on's own reader composes them, the
			// palette's mapping included.
			const KmedFrames want = ComposeBack(fWicket, gif.bytes);
			BMessage plainMessage = Settings(palette, -1);
			ExpectSameFrames(want,
				ComposeBack(fWicket,
					TranslateWith(fWicket, kmed, kKmed, kGif, &plainMessage).bytes));
			const std::string stem = directory + "/" + entry.name + std::to_string(palette);
			WriteFileBytes(stem + ".gif", gif.bytes);
			CommandResult convert = RunShell(
				"/usr/bin/convert '" + stem + ".gif' -coalesce '" + stem + "-%d.png' 2>&1");
			ASSERT_EQ(convert.exitCode, 0) << convert.out;
			for (size_t i = 0; i < want.frames.size(); i++) {
				std::string where;
				EXPECT_TRUE(LooksTheSame(ReadPngFile(stem + "-" + std::to_string(i) + ".png"),
					want.frames[i], &where))
					<< i << ": " << where;
			}
		}
	}
}

// Frames as a GIF read into kmed carries them (each its own rectangle,
// painted over the one before) are optimized as composed ones are.
TEST_F(GifOptimizeTest, UncomposedFramesAreOptimizedToo)
{
	const std::string pixbuf = kPixbufTests;
	for (const std::string& file :
		{pixbuf + "/test-animation.gif", pixbuf + "/test-images/gif-test-suite/dispose-keep.gif"}) {
		SCOPED_TRACE(file);
		Translated raw = TranslateWith(fWicket, ReadFileBytes(file), kGif, kKmed, nullptr);
		ASSERT_EQ(raw.status, B_OK);
		BMessage plainMessage;
		plainMessage.AddInt32("palette", 2);
		Translated plain = TranslateWith(fWicket, raw.bytes, kKmed, kGif, &plainMessage);
		ASSERT_EQ(plain.status, B_OK);
		BMessage message;
		message.AddInt32("palette", 2);
		message.AddInt32("optimize", 3);
		Translated gif = TranslateWith(fWicket, raw.bytes, kKmed, kGif, &message);
		ASSERT_EQ(gif.status, B_OK);
		EXPECT_LE(gif.bytes.size(), plain.bytes.size());
		ExpectSameFrames(ComposeBack(fWicket, gif.bytes), ComposeBack(fWicket, plain.bytes));
	}
}

TEST_F(GifOptimizeTest, RealAnimationsKeepTheirFramesAndShrink)
{
	const std::string pixbuf = kPixbufTests;
	const std::string suite = pixbuf + "/test-images/gif-test-suite/";
	size_t plainTotal = 0;
	size_t optimizedTotal = 0;
	for (const std::string& file : {pixbuf + "/aero.gif", pixbuf + "/test-animation.gif",
			 SourcePath("tests/fixtures/gif/dijit-loading.gif"),
			 suite + "dispose-restore-previous.gif", suite + "dispose-restore-background.gif",
			 suite + "high-color.gif"}) {
		SCOPED_TRACE(file);
		BMessage composed;
		composed.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
		Translated kmed = TranslateWith(fWicket, ReadFileBytes(file), kGif, kKmed, &composed);
		ASSERT_EQ(kmed.status, B_OK);
		std::vector<size_t> sizes = CheckLevels(kmed.bytes, 2);
		plainTotal += sizes[0];
		optimizedTotal += sizes[3];
	}
	EXPECT_LT(optimizedTotal * 10, plainTotal * 9);
}

TEST_F(GifOptimizeTest, StillsShowTheSamePixelsInNoMoreBytes)
{
	// A gradient with noise (enough pixels to fill the code table), a
	// transparent band, half-transparent pixels and a chroma-key square.
	Picture still{120, 80, {}};
	uint32 noise = 12345;
	for (uint32 y = 0; y < 80; y++) {
		for (uint32 x = 0; x < 120; x++) {
			noise = noise * 1103515245 + 12345;
			const uint8 alpha = y < 10 ? 0 : (y < 20 ? uint8(x) : 255);
			still.rgba.insert(still.rgba.end(),
				{uint8(2 * x + (noise >> 28)), uint8(y * 3), uint8((x * y) >> 6), alpha});
		}
	}
	Paint(&still, 90, 50, 110, 70, {0, 255, 255, 255});
	const std::vector<uint8> bits = BitsOf(still);
	for (int32 palette : {0, 1, 2, 3, 4}) {
		for (int32 transparency : {0, 1, 2, 3}) {
			for (bool dither : {false, true}) {
				for (bool interlace : {false, true}) {
					SCOPED_TRACE("palette " + std::to_string(palette) + ", transparency "
						+ std::to_string(transparency) + (dither ? ", dithered" : "")
						+ (interlace ? ", interlaced" : ""));
					auto write = [&](int32 level) {
						BMessage message;
						message.AddInt32("palette", palette);
						message.AddInt32("transparency", transparency);
						message.AddBool("dither", dither);
						message.AddBool("interlace", interlace);
						if (level >= 0)
							message.AddInt32("optimize", level);
						return TranslateWith(fWicket, bits, kBits, kGif, &message);
					};
					const Translated plain = write(-1);
					ASSERT_EQ(plain.status, B_OK);
					const Picture want = DecodeFirstImage(plain.bytes);
					EXPECT_EQ(write(0).bytes, plain.bytes);
					for (int32 level = 1; level <= 3; level++) {
						SCOPED_TRACE("optimize " + std::to_string(level));
						const Translated gif = write(level);
						ASSERT_EQ(gif.status, B_OK);
						EXPECT_LE(gif.bytes.size(), plain.bytes.size());
						std::string where;
						EXPECT_TRUE(LooksTheSame(DecodeFirstImage(gif.bytes), want, &where))
							<< where;
					}
				}
			}
		}
	}
	// The web-safe palette's 256 entries become the colours used.
	BMessage message;
	message.AddInt32("optimize", 1);
	Translated gif
		= TranslateWith(fWicket, BitsOf(Solid(8, 8, {0, 0, 0, 255})), kBits, kGif, &message);
	ASSERT_EQ(gif.status, B_OK);
	EXPECT_EQ(ReadGifInfo(gif.bytes).globalColors, 2);
}

TEST_F(GifOptimizeTest, LevelsOutOfRangeAreClamped)
{
	const std::vector<uint8> kmed = KmedOf(40, 30, MovingSquare(), {1, 2, 3, 4});
	auto bytesAt = [&](int32 level) {
		BMessage message = Settings(2, level);
		return TranslateWith(fWicket, kmed, kKmed, kGif, &message).bytes;
	};
	EXPECT_EQ(bytesAt(-5), bytesAt(-1));
	EXPECT_EQ(bytesAt(9), bytesAt(3));
	EXPECT_NE(bytesAt(3), bytesAt(0));
}

TEST_F(GifOptimizeTest, ALaterBrokenFrameWritesNothing)
{
	std::vector<Picture> frames;
	for (uint32 i = 0; i < 9; i++)
		frames.push_back(Solid(8, 8, {uint8(i * 20), 0, 0, 255}));
	std::vector<uint32> times(9, 5);
	std::vector<uint8> kmed = KmedOf(8, 8, frames, times);
	kmed.resize(kmed.size() - 100);  // into the eighth frame's pixels
	for (int32 level : {1, 3}) {
		BMessage message = Settings(2, level);
		Translated gif = TranslateWith(fWicket, kmed, kKmed, kGif, &message);
		EXPECT_EQ(gif.status, B_ILLEGAL_DATA);
		EXPECT_TRUE(gif.bytes.empty());
	}
}

}  // namespace

namespace {

// The host's routes take the setting: transkit animate writes the same
// animation in fewer bytes, and translate a still in no more, with the same
// pixels; a level out of range is a usage error, as for every setting.
TEST(OptimizeCommand, AnimateAndTranslateTakeTheSetting)
{
	setenv("XDG_CONFIG_HOME", MakeTempDir("optimize-command-config").c_str(), 1);
	const std::string directory = MakeTempDir("optimize-command");
	std::vector<std::string> frames;
	const std::vector<Picture> pictures = BlinkingSprite();
	for (size_t i = 0; i < pictures.size(); i++) {
		frames.push_back(directory + "/" + std::to_string(i) + ".bits");
		WriteFileBytes(frames.back(), BitsOf(pictures[i]));
	}
	auto run = [&](const std::vector<std::string>& head, const std::string& out) {
		std::vector<std::string> arguments = head;
		arguments.push_back(directory + "/" + out);
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 0) << result.err;
		return ReadFileBytes(directory + "/" + out);
	};
	std::vector<std::string> plainArguments = {"animate", "--set", "palette=optimized"};
	plainArguments.insert(plainArguments.end(), frames.begin(), frames.end());
	std::vector<std::string> optimizedArguments
		= {"animate", "--set", "palette=optimized", "--set", "optimize=3"};
	optimizedArguments.insert(optimizedArguments.end(), frames.begin(), frames.end());
	const std::vector<uint8> plain = run(plainArguments, "plain.gif");
	const std::vector<uint8> optimized = run(optimizedArguments, "optimized.gif");
	ASSERT_FALSE(plain.empty());
	ASSERT_FALSE(optimized.empty());
	EXPECT_LT(optimized.size(), plain.size());
	EXPECT_EQ(ReadGifInfo(optimized).frames.size(), pictures.size());
	EXPECT_TRUE(LooksTheSame(DecodeFirstImage(optimized), DecodeFirstImage(plain)));

	const std::vector<uint8> still = run({"translate", frames[1]}, "still.gif");
	const std::vector<uint8> smaller
		= run({"translate", "--set", "optimize=1", frames[1]}, "smaller.gif");
	EXPECT_LT(smaller.size(), still.size());
	EXPECT_TRUE(LooksTheSame(DecodeFirstImage(smaller), DecodeFirstImage(still)));

	CommandResult refused
		= RunTranskit({"translate", "--set", "optimize=4", frames[1], directory + "/refused.gif"});
	EXPECT_EQ(refused.exitCode, 2) << refused.err;
}

}  // namespace
