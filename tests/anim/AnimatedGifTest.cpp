// 'kmed' to animated GIF in Wicket and transkit animate: the file's blocks as
// giflib, Pillow and ImageMagick read them, the round trips through composed
// frames, the optimisation's rectangles and disposal, and the refusals.
#include <gtest/gtest.h>

#include "AnimSupport.h"
#include "AnimatedBitmapFormat.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"
#include "TranslatorFormats.h"

namespace {

constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kGif = FourCC("GIF ");
constexpr uint32 kKmed = FourCC("kmed");

// Three pictures: a background, a square moved, then a hole cut through to
// transparency (which only a restore to background can show).
std::vector<Picture> MovingSquare()
{
	Picture first = Solid(40, 30, {20, 40, 200, 255});
	Paint(&first, 2, 2, 10, 10, {250, 250, 0, 255});
	Picture second = Solid(40, 30, {20, 40, 200, 255});
	// Painted on a fresh background, so the first square is gone. Together the two squares span
	// columns 2 to 19 and rows 2 to 12.
	Paint(&second, 12, 5, 20, 13, {250, 250, 0, 255});
	Picture third = second;
	Paint(&third, 30, 20, 36, 26, {0, 0, 0, 0});
	return {first, second, third};
}

// composed tells the encoder that each frame is the whole canvas as shown; without it the frames
// are painted over each other like a GIF's images.
BMessage Settings(int32 palette, bool composed = true)
{
	BMessage message;
	message.AddInt32("palette", palette);
	if (composed)
		message.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	return message;
}

class AnimatedGifTest : public ::testing::Test {
protected:
	// Saved settings live under XDG_CONFIG_HOME, so a fresh folder keeps the user's own from
	// changing the results. If the add-on did not load, the fatal failure here stops the test body
	// from running.
	void SetUp() override
	{
		setenv("XDG_CONFIG_HOME", MakeTempDir("anim-config").c_str(), 1);
		ASSERT_TRUE(fWicket.IsLoaded());
	}

	void ExpectFrames(const KmedFrames& got, const std::vector<Picture>& want,
		const std::vector<uint32>& times)
	{
		// The loop indexes got by the length of want, so a different count must end the helper
		// here. That returns from the helper only; the calling test goes on.
		ASSERT_EQ(got.frames.size(), want.size());
		EXPECT_EQ(got.times, times);
		for (size_t i = 0; i < want.size(); i++) {
			std::string where;
			EXPECT_TRUE(LooksTheSame(got.frames[i], want[i], &where))
				<< "frame " << i << ": " << where;
		}
	}

	LoadedAddOn fWicket{"Wicket"};
};

TEST_F(AnimatedGifTest, FramesAreCroppedDisposedAndComeBackTheSame)
{
	const std::vector<Picture> pictures = MovingSquare();
	const std::vector<uint32> times = {10, 30, 60};
	for (int32 palette : {2, 4}) {
		SCOPED_TRACE("palette " + std::to_string(palette));
		BMessage message = Settings(palette);
		Translated gif
			= TranslateWith(fWicket, KmedOf(40, 30, pictures, times), kKmed, kGif, &message);
		ASSERT_EQ(gif.status, B_OK);
		ASSERT_EQ(std::string(gif.bytes.begin(), gif.bytes.begin() + 6), "GIF89a");
		GifInfo info = ReadGifInfo(gif.bytes);
		ASSERT_EQ(info.error, 0);
		EXPECT_EQ(info.loop, 0);
		EXPECT_EQ(info.globalColors, 0);
		ASSERT_EQ(info.frames.size(), 3u);
		// Delays from the running times; each image its own small table.
		EXPECT_EQ(info.frames[0].delay, 10);
		EXPECT_EQ(info.frames[1].delay, 20);
		EXPECT_EQ(info.frames[2].delay, 30);
		EXPECT_TRUE(info.frames[0].localTable);
		EXPECT_EQ(info.frames[0].colorCount, 2);
		// The second image covers the two squares' rectangle only; the hole
		// of the third is cleared by restoring the second's rectangle, which
		// grows to cover it.
		EXPECT_EQ(info.frames[1].left, 2);
		EXPECT_EQ(info.frames[1].top, 2);
		EXPECT_EQ(info.frames[1].disposal, 2);
		EXPECT_EQ(info.frames[1].left + info.frames[1].width, 36);
		EXPECT_EQ(info.frames[0].disposal, 1);
		ExpectFrames(ComposeBack(fWicket, gif.bytes), pictures, times);
	}
}

TEST_F(AnimatedGifTest, RealAnimationsSurviveTheRoundTripThroughComposedFrames)
{
	const std::string pixbuf = kPixbufTests;
	const std::string suite = pixbuf + "/test-images/gif-test-suite/";
	// Whether every image leaves the screen as it is (disposal 0 or 1): the
	// specified frames carry no disposal, so only then do they paint the
	// same animation.
	const std::vector<std::pair<std::string, bool>> files
		= {{pixbuf + "/aero.gif", false}, {pixbuf + "/test-animation.gif", false},
			{SourcePath("tests/fixtures/gif/dijit-loading.gif"), false},
			{suite + "dispose-restore-background.gif", false}, {suite + "dispose-keep.gif", true},
			{suite + "dispose-none.gif", true}, {suite + "animation.gif", true}};
	for (const auto& [file, leavesAll] : files) {
		SCOPED_TRACE(file);
		const std::vector<uint8> original = ReadFileBytes(file);
		KmedFrames composed = ComposeBack(fWicket, original);
		BMessage composedMessage;
		composedMessage.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
		Translated kmed = TranslateWith(fWicket, original, kGif, kKmed, &composedMessage);
		for (int32 palette : {2, 4}) {
			SCOPED_TRACE("palette " + std::to_string(palette));
			BMessage message = Settings(palette);
			Translated gif = TranslateWith(fWicket, kmed.bytes, kKmed, kGif, &message);
			ASSERT_EQ(gif.status, B_OK);
			ExpectFrames(ComposeBack(fWicket, gif.bytes), composed.frames, composed.times);
		}
		// The specified frames (each image's own rectangle), painted over
		// each other as a GIF's images are, give the same animation.
		BMessage painted = Settings(2, false);
		Translated raw = TranslateWith(fWicket, original, kGif, kKmed, nullptr);
		Translated gif = TranslateWith(fWicket, raw.bytes, kKmed, kGif, &painted);
		ASSERT_EQ(gif.status, B_OK);
		KmedFrames again = ComposeBack(fWicket, gif.bytes);
		if (leavesAll)
			ExpectFrames(again, composed.frames, composed.times);
	}
}

TEST_F(AnimatedGifTest, FixedPalettesShareOneGlobalTableAndTheLoopIsASetting)
{
	const std::vector<Picture> pictures = MovingSquare();
	struct Case {
		int32 loop;
		int expected;
	};
	for (const Case& entry : {Case{0, 0}, Case{3, 3}, Case{-1, -1}}) {
		SCOPED_TRACE(entry.loop);
		BMessage message = Settings(0);
		message.AddInt32("loop", entry.loop);
		Translated gif
			= TranslateWith(fWicket, KmedOf(40, 30, pictures, {5, 10, 15}), kKmed, kGif, &message);
		ASSERT_EQ(gif.status, B_OK);
		GifInfo info = ReadGifInfo(gif.bytes);
		EXPECT_EQ(info.loop, entry.expected);
		EXPECT_EQ(info.globalColors, 256);
		for (const GifFrame& frame : info.frames) {
			EXPECT_FALSE(frame.localTable);
			EXPECT_EQ(frame.delay, 5);
		}
		EXPECT_EQ(ComposeBack(fWicket, gif.bytes).frames.size(), 3u);
	}
}

TEST_F(AnimatedGifTest, FixedPalettesMapFramesAsTheSingleImageEncoderDoes)
{
	// A gradient that dithering changes; the single-image encoder is the
	// oracle for the first frame's pixels.
	Picture gradient{48, 20, {}};
	// The largest values are 47 * 5 = 235 and 19 * 12 = 228, so neither channel wraps in a uint8.
	for (uint32 y = 0; y < 20; y++) {
		for (uint32 x = 0; x < 48; x++)
			gradient.rgba.insert(gradient.rgba.end(), {uint8(x * 5), uint8(y * 12), 90, 255});
	}
	for (int32 palette : {0, 1, 3}) {
		for (bool dither : {false, true}) {
			SCOPED_TRACE("palette " + std::to_string(palette) + (dither ? ", dithered" : ""));
			BMessage animated = Settings(palette);
			animated.AddBool("dither", dither);
			Translated gif
				= TranslateWith(fWicket, KmedOf(48, 20, {gradient}, {10}), kKmed, kGif, &animated);
			ASSERT_EQ(gif.status, B_OK);
			BMessage single;
			single.AddInt32("palette", palette);
			single.AddBool("dither", dither);
			Translated still = TranslateWith(fWicket, BitsOf(gradient), kBits, kGif, &single);
			ASSERT_EQ(still.status, B_OK);
			// Decoding first compares colours, not table indexes, so it does not matter whether an
			// encoder put its table in the global or the local place. The match must be exact.
			EXPECT_EQ(DecodeFirstImage(gif.bytes), DecodeFirstImage(still.bytes));
		}
	}
}

// A frame's pixel is transparent when its alpha is below the threshold, with
// the Best palette as with a fixed one: one whose alpha is the threshold
// itself stays opaque.
TEST_F(AnimatedGifTest, OnlyAlphaBelowTheThresholdIsTransparent)
{
	struct Case {
		int32 threshold;
		uint8 alpha;
		bool transparent;
	};
	const Case cases[] = {{128, 127, true}, {128, 128, false}, {128, 129, false}, {1, 0, true},
		{1, 1, false}, {255, 254, true}, {255, 255, false}};
	for (int32 palette : {0, 4}) {
		for (const Case& entry : cases) {
			SCOPED_TRACE("palette " + std::to_string(palette) + ", threshold "
				+ std::to_string(entry.threshold) + ", alpha " + std::to_string(entry.alpha));
			Picture frame{2, 1, {200, 10, 60, 255, 30, 140, 220, entry.alpha}};
			BMessage message = Settings(palette);
			message.AddInt32("transparency", 2);
			message.AddInt32("threshold", entry.threshold);
			Translated gif
				= TranslateWith(fWicket, KmedOf(2, 1, {frame}, {10}), kKmed, kGif, &message);
			ASSERT_EQ(gif.status, B_OK);
			KmedFrames back = ComposeBack(fWicket, gif.bytes);
			ASSERT_EQ(back.frames.size(), 1u);
			ASSERT_EQ(back.frames[0].rgba.size(), 8u);
			EXPECT_EQ(back.frames[0].rgba[3], 255);
			EXPECT_EQ(back.frames[0].rgba[7], entry.transparent ? 0 : 255);
		}
	}
}

TEST_F(AnimatedGifTest, PeersReadTheSameFramesDelaysAndLoop)
{
	const std::string directory = MakeTempDir("anim-peers");
	std::vector<Picture> pictures = MovingSquare();
	BMessage message = Settings(4);
	message.AddInt32("loop", 2);
	Translated gif
		= TranslateWith(fWicket, KmedOf(40, 30, pictures, {7, 20, 45}), kKmed, kGif, &message);
	ASSERT_EQ(gif.status, B_OK);
	const std::string path = directory + "/moving.gif";
	WriteFileBytes(path, gif.bytes);

	CommandResult pillow = RunShell("/usr/bin/python3 -c \"import sys; from PIL import Image\n"
									"im = Image.open(sys.argv[1]); d = []\n"
									"for i in range(im.n_frames):\n"
									"    im.seek(i); d.append(im.info['duration'])\n"
									"print(im.n_frames, im.info.get('loop'), *d)\" '"
		+ path + "' 2>&1");
	EXPECT_EQ(pillow.exitCode, 0) << pillow.out;
	// Pillow reports milliseconds: running times 7, 20 and 45 give delays of 7, 13 and 25
	// hundredths, so 70, 130 and 250.
	EXPECT_EQ(pillow.out, "3 2 70 130 250\n");

	// The last command in the pipe is grep, so the exit code is also nonzero when no Iterations
	// line is found.
	CommandResult magick = RunShell("identify -format '%T ' '" + path
		+ "' 2>&1 && identify "
		  "-verbose '"
		+ path + "' | grep -m1 Iterations");
	EXPECT_EQ(magick.exitCode, 0) << magick.out;
	// ImageMagick counts the plays: the first and the two again.
	EXPECT_EQ(magick.out, "7 13 25   Iterations: 3\n");

	// ImageMagick's coalesced frames are the pictures.
	CommandResult convert
		= RunShell("convert '" + path + "' -coalesce '" + directory + "/frame-%d.png' 2>&1");
	ASSERT_EQ(convert.exitCode, 0) << convert.out;
	for (size_t i = 0; i < pictures.size(); i++) {
		std::string where;
		// A missing or unreadable PNG gives a picture of width 0, which fails here as a size
		// difference.
		EXPECT_TRUE(LooksTheSame(ReadPngFile(directory + "/frame-" + std::to_string(i) + ".png"),
			pictures[i], &where))
			<< i << ": " << where;
	}
}

// A screen beyond the add-on's own bound (2^26 pixels when the host sets no
// pixel limit) is a lack of memory; only a limit the host set is reported
// as a limit reached.
TEST_F(AnimatedGifTest, OnlyALimitTheHostSetIsReportedAsReached)
{
	uint8 header[kKmedHeaderSize];
	EncodeKmedHeader(MakeKmedHeader(10000, 10000, 0, 1), header);
	const std::vector<uint8> huge(header, header + sizeof(header));
	BMessage plain = Settings(2);
	Translated unlimited = TranslateWith(fWicket, huge, kKmed, kGif, &plain);
	EXPECT_EQ(unlimited.status, B_NO_MEMORY);
	EXPECT_TRUE(unlimited.bytes.empty());
	BMessage limited = Settings(2);
	limited.AddInt64(B_TRANSLATION_MAX_PIXELS, 1000);
	Translated refused = TranslateWith(fWicket, huge, kKmed, kGif, &limited);
	EXPECT_EQ(refused.status, B_LIMIT_REACHED);
	EXPECT_TRUE(refused.bytes.empty());
	const char* limit = nullptr;
	ASSERT_EQ(limited.FindString(B_TRANSLATION_LIMIT_EXCEEDED, &limit), B_OK);
	EXPECT_STREQ(limit, B_TRANSLATION_MAX_PIXELS);
}

TEST_F(AnimatedGifTest, BadStreamsAndSettingsAreRefusedBeforeAnythingIsWritten)
{
	const std::vector<uint8> good = KmedOf(40, 30, MovingSquare(), {1, 2, 3});
	std::vector<uint8> cut(good.begin(), good.end() - 100);
	std::vector<uint8> wrongMagic = good;
	wrongMagic[0] = 'x';
	struct Case {
		const char* name;
		std::vector<uint8> input;
		int32 palette;
		status_t status;
		bool nothingWritten;
	};
	const Case cases[] = {
		{"cut in the last frame", cut, 2, B_ILLEGAL_DATA, false},
		{"cut in the header", std::vector<uint8>(good.begin(), good.begin() + 20), 2,
			B_NO_TRANSLATOR, true},
		{"another magic", wrongMagic, 2, B_NO_TRANSLATOR, true},
		{"no frames", KmedOf(4, 4, {}, {}), 2, B_BAD_VALUE, true},
		{"palette 7", good, 7, B_BAD_VALUE, true},
	};
	for (const Case& entry : cases) {
		SCOPED_TRACE(entry.name);
		BMessage message = Settings(entry.palette);
		Translated gif = TranslateWith(fWicket, entry.input, kKmed, kGif, &message);
		EXPECT_EQ(gif.status, entry.status);
		if (entry.nothingWritten) {
			EXPECT_TRUE(gif.bytes.empty());
		}
	}

	BMessage limited = Settings(2);
	limited.AddInt64("limits:max-frames", 2);
	EXPECT_EQ(TranslateWith(fWicket, good, kKmed, kGif, &limited).status, B_LIMIT_REACHED);
	const char* limit = nullptr;
	ASSERT_EQ(limited.FindString("limits:exceeded", &limit), B_OK);
	EXPECT_STREQ(limit, "limits:max-frames");

	// kmed to bits stays refused; Identify names the kmed row for the types
	// it can give.
	EXPECT_EQ(TranslateWith(fWicket, good, kKmed, kBits, nullptr).status, B_NO_TRANSLATOR);
	BMemoryIO stream(static_cast<const void*>(good.data()), good.size());
	translator_info info{};
	EXPECT_EQ(fWicket.Identify(&stream, nullptr, nullptr, &info, kGif), B_OK);
	EXPECT_EQ(info.type, kKmed);
	EXPECT_STREQ(info.MIME, "image/x-kovo-animated-bitmap");
	stream.Seek(0, SEEK_SET);
	EXPECT_EQ(fWicket.Identify(&stream, nullptr, nullptr, &info, kBits), B_NO_TRANSLATOR);
}

TEST(AnimateCommand, FramesFromFilesAFolderOrAFrameListBecomeOneAnimation)
{
	setenv("XDG_CONFIG_HOME", MakeTempDir("animate-config").c_str(), 1);
	const std::string directory = MakeTempDir("animate");
	const std::string source = std::string(kPixbufTests) + "/aero.gif";
	// GIF -> composed frames and their list -> GIF -> composed frames.
	CommandResult out = RunTranskit(
		{"translate", "--to", "png", "--via", "kmed", "--compose", source, directory + "/a"});
	ASSERT_EQ(out.exitCode, 0) << out.err;
	out = RunTranskit({"animate", directory + "/a.json", directory + "/re.gif"});
	ASSERT_EQ(out.exitCode, 0) << out.err;
	out = RunTranskit({"translate", "--to", "png", "--via", "kmed", "--compose",
		directory + "/re.gif", directory + "/b"});
	ASSERT_EQ(out.exitCode, 0) << out.err;
	const std::vector<uint8> list = ReadFileBytes(directory + "/a.json");
	const std::string first(list.begin(), list.end());
	ASSERT_NE(first.find("\"delay_ms\": 400"), std::string::npos) << first;
	GifInfo original = ReadGifInfo(ReadFileBytes(source));
	GifInfo again = ReadGifInfo(ReadFileBytes(directory + "/re.gif"));
	ASSERT_EQ(again.frames.size(), original.frames.size());
	EXPECT_EQ(again.loop, original.loop);
	for (size_t i = 0; i < original.frames.size(); i++) {
		char name[32];
		snprintf(name, sizeof(name), "-%04zu.png", i + 1);
		EXPECT_EQ(again.frames[i].delay, original.frames[i].delay) << i;
		std::string where;
		EXPECT_TRUE(LooksTheSame(ReadPngFile(directory + "/a" + name),
			ReadPngFile(directory + "/b" + name), &where))
			<< i << ": " << where;
	}

	// A folder of frames with one delay and a loop count; the list beside
	// them is not a frame.
	const std::string folderGif = MakeTempDir("anim-folder") + "/folder.gif";
	out = RunTranskit({"animate", "--delay", "7", "--loop", "2", directory, folderGif});
	ASSERT_EQ(out.exitCode, 0) << out.err;
	GifInfo folder = ReadGifInfo(ReadFileBytes(folderGif));
	EXPECT_EQ(folder.loop, 2);
	// a-*.png, b-*.png and re.gif, which Wicket reads into a bitmap as well.
	EXPECT_EQ(folder.frames.size(), 2 * original.frames.size() + 1);
	for (const GifFrame& frame : folder.frames)
		EXPECT_EQ(frame.delay, 7);

	// Failures: OUT is not made; usage errors exit 2.
	const std::string missing = directory + "/missing.gif";
	out = RunTranskit({"animate", directory + "/a-0001.png", directory + "/nope.png", missing});
	EXPECT_EQ(out.exitCode, 1);
	EXPECT_NE(out.err.find("nope.png"), std::string::npos) << out.err;
	EXPECT_TRUE(ReadFileBytes(missing).empty());
	EXPECT_EQ(RunTranskit({"animate", directory + "/a.json"}).exitCode, 2);
	EXPECT_EQ(RunTranskit({"animate", "--delay", "x", directory + "/a.json", missing}).exitCode, 2);
	EXPECT_EQ(RunTranskit({"animate", "--loop", "-3", directory + "/a.json", missing}).exitCode, 2);
}

// Without a palette set animate fits the Best palette: it writes what
// --set palette=best writes, the few colours of the first frame kept
// exactly and the many of the second fitted otherwise than the optimized
// palette fits them. A palette set is kept.
TEST(AnimateCommand, ThePaletteIsBestUnlessOneIsSet)
{
	setenv("XDG_CONFIG_HOME", MakeTempDir("animate-config").c_str(), 1);
	const std::string directory = MakeTempDir("animate-palette");
	Picture first = Solid(64, 32, {13, 57, 201, 255});
	Paint(&first, 0, 0, 20, 10, {240, 120, 7, 255});
	Paint(&first, 40, 20, 64, 32, {90, 90, 91, 255});
	Picture second{64, 32, {}};
	for (uint32 y = 0; y < 32; y++) {
		for (uint32 x = 0; x < 64; x++)
			second.rgba.insert(second.rgba.end(), {uint8(x * 4), uint8(y * 8), uint8(x * y), 255});
	}
	WriteFileBytes(directory + "/1.bits", BitsOf(first));
	WriteFileBytes(directory + "/2.bits", BitsOf(second));
	auto animate = [&](const std::vector<std::string>& settings, const std::string& name) {
		std::vector<std::string> arguments = {"animate"};
		for (const std::string& setting : settings)
			arguments.insert(arguments.end(), {"--set", setting});
		arguments.insert(arguments.end(),
			{directory + "/1.bits", directory + "/2.bits", directory + "/" + name});
		CommandResult result = RunTranskit(arguments);
		EXPECT_EQ(result.exitCode, 0) << result.err;
		return ReadFileBytes(directory + "/" + name);
	};
	const std::vector<uint8> unset = animate({}, "unset.gif");
	ASSERT_FALSE(unset.empty());
	EXPECT_TRUE(unset == animate({"palette=best"}, "best.gif")) << "not the Best palette's file";
	EXPECT_FALSE(unset == animate({"palette=optimized"}, "optimized.gif"))
		<< "the optimized palette's file";
	EXPECT_EQ(DecodeFirstImage(unset), first);
	EXPECT_NE(DecodeFirstImage(animate({"palette=websafe"}, "websafe.gif")), first);
}

}  // namespace
