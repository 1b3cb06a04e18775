// The optimizer (optimize=1 ... 3) and lossy LZW (lossy=1 ... 200) together:
// the optimizer's images coded through the lossy coder, each frame held
// against what the screen really shows once the frames before it were
// coded lossy. Read back through giflib, every composed frame stays within
// the level's error of the input's (errors do not add up over frames), and
// with lossy 0 is the input's; on real animations the two together write
// less than either alone; a size target is met with the optimizer's files,
// its trials of fewer colours too; delays of 0 are kept; damaged input and
// the host's limits keep their status with nothing written.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimSupport.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"
#include "TranslatorFormats.h"

namespace {

constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kGif = FourCC("GIF ");
constexpr uint32 kKmed = FourCC("kmed");

// The largest error of a pixel (the sum of the squared differences of red,
// green and blue) at lossy 80: a reach of 30 along one axis.
constexpr long kErrorAt80 = 30 * 30;

BMessage Settings(int32 palette, int32 optimize, int32 lossy)
{
	BMessage message;
	message.AddInt32("palette", palette);
	message.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	message.AddInt32("optimize", optimize);
	message.AddInt32("lossy", lossy);
	return message;
}

// How far got strays from want: the largest error of a pixel opaque in
// both, and the pixels opaque in one alone.
struct Stray {
	long maxError = 0;
	long alphaDifferences = 0;
};

Stray StrayOf(const Picture& got, const Picture& want)
{
	Stray stray;
	EXPECT_EQ(got.width, want.width);
	EXPECT_EQ(got.height, want.height);
	const size_t count = std::min(got.rgba.size(), want.rgba.size());
	for (size_t i = 0; i + 3 < count; i += 4) {
		const bool a = got.rgba[i + 3] != 0;
		const bool b = want.rgba[i + 3] != 0;
		if (a != b) {
			stray.alphaDifferences++;
			continue;
		}
		if (!a)
			continue;
		long error = 0;
		for (size_t c = 0; c < 3; c++) {
			const long d = long(got.rgba[i + c]) - long(want.rgba[i + c]);
			error += d * d;
		}
		stray.maxError = std::max(stray.maxError, error);
	}
	return stray;
}

class GifOptimizeLossyTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("XDG_CONFIG_HOME", MakeTempDir("optimize-lossy-config").c_str(), 1);
		ASSERT_TRUE(fWicket.IsLoaded());
	}

	// The GIF of composed frames with the settings; its composed frames
	// against the input's: the same count and times, every one within
	// allowed (0: the same).
	std::vector<uint8> WriteAndCheck(const std::vector<uint8>& kmed, const KmedFrames& want,
		BMessage* message, long allowed)
	{
		Translated gif = TranslateWith(fWicket, kmed, kKmed, kGif, message);
		EXPECT_EQ(gif.status, B_OK);
		const KmedFrames got = ComposeBack(fWicket, gif.bytes);
		EXPECT_EQ(got.frames.size(), want.frames.size());
		EXPECT_EQ(got.times, want.times);
		for (size_t i = 0; i < std::min(got.frames.size(), want.frames.size()); i++) {
			const Stray stray = StrayOf(got.frames[i], want.frames[i]);
			EXPECT_EQ(stray.alphaDifferences, 0) << "frame " << i;
			EXPECT_LE(stray.maxError, allowed) << "frame " << i;
		}
		return gif.bytes;
	}

	LoadedAddOn fWicket{"Wicket"};
};

// Real animations (a photo-like one of many colours, transparency, restore
// to background and to previous) with the images' own tables and with a
// fixed global one whose pictures hold indices.
TEST_F(GifOptimizeLossyTest, RealAnimationsStayWithinTheErrorAndShrinkMoreThanEitherAlone)
{
	const std::string pixbuf = kPixbufTests;
	const std::string suite = pixbuf + "/test-images/gif-test-suite/";
	struct Case {
		std::string file;
		int32 palette;
	};
	size_t optimizedTotal = 0;
	size_t lossyTotal = 0;
	size_t bothTotal = 0;
	for (const Case& test : {Case{pixbuf + "/aero.gif", 2}, Case{pixbuf + "/test-animation.gif", 2},
			 Case{pixbuf + "/1_partyanimsm2.gif", 2},
			 Case{SourcePath("tests/fixtures/gif/dijit-loading.gif"), 2},
			 Case{suite + "dispose-restore-previous.gif", 2},
			 Case{suite + "dispose-restore-background.gif", 2},
			 Case{pixbuf + "/test-animation.gif", 1}}) {
		SCOPED_TRACE(test.file + ", palette " + std::to_string(test.palette));
		BMessage composed;
		composed.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
		Translated kmed = TranslateWith(fWicket, ReadFileBytes(test.file), kGif, kKmed, &composed);
		ASSERT_EQ(kmed.status, B_OK);
		// What the plain writer shows: the input's frames in the palette.
		BMessage plainMessage = Settings(test.palette, 0, 0);
		const KmedFrames want = ComposeBack(fWicket,
			TranslateWith(fWicket, kmed.bytes, kKmed, kGif, &plainMessage).bytes);
		ASSERT_FALSE(want.frames.empty());

		BMessage optimizedMessage = Settings(test.palette, 3, 0);
		const std::vector<uint8> optimized = WriteAndCheck(kmed.bytes, want, &optimizedMessage, 0);
		BMessage lossyMessage = Settings(test.palette, 0, 80);
		const std::vector<uint8> lossy = WriteAndCheck(kmed.bytes, want, &lossyMessage, kErrorAt80);
		for (int32 level : {1, 2, 3}) {
			SCOPED_TRACE("optimize " + std::to_string(level));
			BMessage bothMessage = Settings(test.palette, level, 80);
			const std::vector<uint8> both
				= WriteAndCheck(kmed.bytes, want, &bothMessage, kErrorAt80);
			if (level == 3) {
				EXPECT_LE(both.size(), optimized.size());
				optimizedTotal += optimized.size();
				lossyTotal += lossy.size();
				bothTotal += both.size();
			}
		}
	}
	EXPECT_LT(bothTotal, optimizedTotal);
	EXPECT_LT(bothTotal, lossyTotal);
}

// A colour that drifts a little at each frame, each frame near the one
// before: a pixel the optimizer leaves (out of the rectangle, or
// transparent) shows what the screen already shows, so it must be held
// against that, which the lossy coder made, and not against the frame
// before, or the error adds up over the frames beyond the level's.
TEST_F(GifOptimizeLossyTest, ErrorsDoNotAddUpOverFramesTheOptimizerLeaves)
{
	std::vector<Picture> frames;
	for (int k = 0; k < 12; k++) {
		Picture picture{24, 16, {}};
		for (uint32 y = 0; y < picture.height; y++) {
			for (uint32 x = 0; x < picture.width; x++) {
				// Blocks of 16 colours the lossy coder bends, drifting by 8 a
				// frame: 204 colours in all, which one table holds.
				const uint8 pixel[4] = {uint8(40 + 7 * k + 10 * (x / 6)), uint8(90 + 10 * (y / 4)),
					uint8(200 - 6 * k), 255};
				picture.rgba.insert(picture.rgba.end(), pixel, pixel + 4);
			}
		}
		// A corner that does change, so that every frame has an image.
		picture.rgba[0] = uint8(k * 20);
		frames.push_back(picture);
	}
	std::vector<uint32> times;
	for (uint32 k = 0; k < 12; k++)
		times.push_back(5 + 7 * k);
	const std::vector<uint8> kmed = KmedOf(24, 16, frames, times);
	for (int32 palette : {2, 1}) {
		SCOPED_TRACE("palette " + std::to_string(palette));
		BMessage plainMessage = Settings(palette, 0, 0);
		const KmedFrames want
			= ComposeBack(fWicket, TranslateWith(fWicket, kmed, kKmed, kGif, &plainMessage).bytes);
		for (int32 level : {0, 1, 3}) {
			SCOPED_TRACE("optimize " + std::to_string(level));
			BMessage message = Settings(palette, level, 80);
			WriteAndCheck(kmed, want, &message, kErrorAt80);
		}
	}
}

// Delays of 0 (frames at the same time) and of 100 (what the reader gives
// an image without a graphic control block) are kept through the optimizer,
// whether the block is written or not.
TEST_F(GifOptimizeLossyTest, ZeroDelaysAreKept)
{
	std::vector<Picture> frames;
	for (int k = 0; k < 4; k++) {
		Picture picture{6, 4, std::vector<uint8>(6 * 4 * 4, 255)};
		picture.rgba[size_t(k) * 4] = uint8(k * 60);
		frames.push_back(picture);
	}
	const std::vector<uint8> kmed = KmedOf(6, 4, frames, {0, 0, 100, 100});
	BMessage plainMessage = Settings(2, 0, 0);
	const KmedFrames want
		= ComposeBack(fWicket, TranslateWith(fWicket, kmed, kKmed, kGif, &plainMessage).bytes);
	EXPECT_EQ(want.times, (std::vector<uint32>{0, 0, 100, 100}));
	for (int32 level : {1, 3}) {
		for (int32 lossy : {0, 80}) {
			SCOPED_TRACE("optimize " + std::to_string(level) + ", lossy " + std::to_string(lossy));
			BMessage message = Settings(2, level, lossy);
			WriteAndCheck(kmed, want, &message, lossy == 0 ? 0 : kErrorAt80);
		}
	}
}

// With lossy 0 the optimizer writes what it writes alone, and stills with
// both show the image within the level's error in no more bytes than
// either alone.
TEST_F(GifOptimizeLossyTest, LossyZeroIsTheOptimizerAloneAndStillsTakeBoth)
{
	const std::string pixbuf = kPixbufTests;
	BMessage composed;
	composed.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	Translated kmed
		= TranslateWith(fWicket, ReadFileBytes(pixbuf + "/aero.gif"), kGif, kKmed, &composed);
	ASSERT_EQ(kmed.status, B_OK);
	BMessage zero = Settings(2, 3, 0);
	BMessage alone;
	alone.AddInt32("palette", 2);
	alone.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	alone.AddInt32("optimize", 3);
	EXPECT_EQ(TranslateWith(fWicket, kmed.bytes, kKmed, kGif, &zero).bytes,
		TranslateWith(fWicket, kmed.bytes, kKmed, kGif, &alone).bytes);

	const KmedFrames frames = ComposeBack(fWicket, ReadFileBytes(pixbuf + "/aero.gif"));
	ASSERT_FALSE(frames.frames.empty());
	const std::vector<uint8> bits = BitsOf(frames.frames.back());
	for (int32 palette : {4, 2}) {
		SCOPED_TRACE("palette " + std::to_string(palette));
		auto write = [&](int32 optimize, int32 lossy) {
			BMessage message = Settings(palette, optimize, lossy);
			Translated gif = TranslateWith(fWicket, bits, kBits, kGif, &message);
			EXPECT_EQ(gif.status, B_OK);
			return gif.bytes;
		};
		const std::vector<uint8> plain = write(0, 0);
		const std::vector<uint8> optimized = write(3, 0);
		const std::vector<uint8> lossy = write(0, 80);
		const std::vector<uint8> both = write(3, 80);
		const Stray stray = StrayOf(DecodeFirstImage(both), DecodeFirstImage(plain));
		EXPECT_EQ(stray.alphaDifferences, 0);
		EXPECT_LE(stray.maxError, kErrorAt80);
		EXPECT_LE(both.size(), optimized.size());
		EXPECT_LE(both.size(), lossy.size());
	}
}

// max-size with optimize=3: the search's trials are the optimizer's files,
// so a target half the optimizer's own file is met, every frame kept
// within the error of the level chosen, at a lower level than the plain
// writer's files need for the same target.
TEST_F(GifOptimizeLossyTest, ASizeTargetIsMetWithTheOptimizersFiles)
{
	const std::string pixbuf = kPixbufTests;
	BMessage composed;
	composed.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	Translated kmed = TranslateWith(fWicket, ReadFileBytes(pixbuf + "/1_partyanimsm2.gif"), kGif,
		kKmed, &composed);
	ASSERT_EQ(kmed.status, B_OK);
	BMessage plainMessage = Settings(2, 0, 0);
	const KmedFrames want = ComposeBack(fWicket,
		TranslateWith(fWicket, kmed.bytes, kKmed, kGif, &plainMessage).bytes);
	BMessage optimizedMessage = Settings(2, 3, 0);
	const size_t optimized
		= TranslateWith(fWicket, kmed.bytes, kKmed, kGif, &optimizedMessage).bytes.size();
	const int32 target = int32(optimized / 2);

	// The lossy level a search chose, from its note.
	auto chosenLevel = [&](int32 optimize, std::vector<uint8>* bytes) {
		BMessage message = Settings(2, optimize, 0);
		message.AddInt32("max-size", target);
		message.AddBool(B_TRANSLATOR_EXT_WARNINGS_WANTED, true);
		Translated gif = TranslateWith(fWicket, kmed.bytes, kKmed, kGif, &message);
		EXPECT_EQ(gif.status, B_OK);
		*bytes = gif.bytes;
		const char* note = nullptr;
		EXPECT_EQ(message.FindString(B_TRANSLATOR_EXT_NOTE, &note), B_OK);
		const std::string text = note != nullptr ? note : "";
		const size_t at = text.find(": lossy ");
		EXPECT_NE(at, std::string::npos) << text;
		EXPECT_NE(text.find("the palette's colours"), std::string::npos) << text;
		return at == std::string::npos ? -1 : std::stoi(text.substr(at + 8));
	};
	std::vector<uint8> withOptimizer;
	std::vector<uint8> plain;
	const int32 level = chosenLevel(3, &withOptimizer);
	const int32 plainLevel = chosenLevel(0, &plain);
	EXPECT_LE(withOptimizer.size(), size_t(target));
	EXPECT_LE(plain.size(), size_t(target));
	ASSERT_GT(level, 0);
	EXPECT_LT(level, plainLevel);
	const long reach = long(level) * 19 / 50;
	BMessage again = Settings(2, 3, level);
	EXPECT_EQ(WriteAndCheck(kmed.bytes, want, &again, reach * reach), withOptimizer);
}

// Where no lossy level fits, the search's trials of fewer colours are the
// optimizer's too (one table of that many, fitted to every frame's
// colours): a target the plain writer meets with 4 colours the optimizer
// meets with more, every frame kept.
TEST_F(GifOptimizeLossyTest, FewerColoursAreFittedByTheOptimizerToo)
{
	const std::vector<uint8> input = ReadFileBytes(std::string(kPixbufTests) + "/aero.gif");
	BMessage composed;
	composed.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	Translated kmed = TranslateWith(fWicket, input, kGif, kKmed, &composed);
	ASSERT_EQ(kmed.status, B_OK);
	const size_t frames = ComposeBack(fWicket, input).frames.size();
	const int32 target = int32(input.size() / 4);
	auto colours = [&](int32 optimize) {
		BMessage message = Settings(2, optimize, 0);
		message.AddInt32("max-size", target);
		message.AddBool(B_TRANSLATOR_EXT_WARNINGS_WANTED, true);
		Translated gif = TranslateWith(fWicket, kmed.bytes, kKmed, kGif, &message);
		EXPECT_EQ(gif.status, B_OK);
		EXPECT_LE(gif.bytes.size(), size_t(target));
		EXPECT_EQ(ComposeBack(fWicket, gif.bytes).frames.size(), frames);
		const char* note = nullptr;
		EXPECT_EQ(message.FindString(B_TRANSLATOR_EXT_NOTE, &note), B_OK);
		const std::string text = note != nullptr ? note : "";
		const size_t at = text.find("lossy 200, ");
		EXPECT_NE(at, std::string::npos) << text;
		return at == std::string::npos ? 0 : std::stoi(text.substr(at + 11));
	};
	const int plain = colours(0);
	const int optimized = colours(3);
	EXPECT_GE(plain, 2);
	EXPECT_GT(optimized, plain);
	EXPECT_LT(optimized, 256);
}

// Damaged input and the host's limits get the status they get without the
// new settings, whichever of them are combined, and nothing is written.
TEST_F(GifOptimizeLossyTest, BadInputKeepsItsStatusWithEveryCombination)
{
	BMessage composed;
	composed.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	Translated kmed = TranslateWith(fWicket, ReadFileBytes(std::string(kPixbufTests) + "/aero.gif"),
		kGif, kKmed, &composed);
	ASSERT_EQ(kmed.status, B_OK);
	struct Input {
		std::string name;
		std::vector<uint8> bytes;
		int64 maxFrames = 0;
		int64 maxPixels = 0;
	};
	const std::vector<uint8>& whole = kmed.bytes;
	std::vector<Input> inputs;
	for (size_t cut : {size_t(30), whole.size() / 2, whole.size() - 5})
		inputs.push_back({"cut at " + std::to_string(cut),
			std::vector<uint8>(whole.begin(), whole.begin() + ptrdiff_t(cut))});
	inputs.push_back({"over the frame limit", whole, 3, 0});
	inputs.push_back({"over the pixel limit", whole, 0, 1000});
	for (const Input& input : inputs) {
		SCOPED_TRACE(input.name);
		auto translate = [&](int32 optimize, int32 lossy, int32 maxSize) {
			BMessage message = Settings(2, optimize, lossy);
			if (maxSize > 0)
				message.AddInt32("max-size", maxSize);
			if (input.maxFrames > 0)
				message.AddInt64(B_TRANSLATION_MAX_FRAMES, input.maxFrames);
			if (input.maxPixels > 0)
				message.AddInt64(B_TRANSLATION_MAX_PIXELS, input.maxPixels);
			return TranslateWith(fWicket, input.bytes, kKmed, kGif, &message);
		};
		const Translated plain = translate(0, 0, 0);
		EXPECT_NE(plain.status, B_OK);
		for (int32 maxSize : {0, 4000}) {
			SCOPED_TRACE("max-size " + std::to_string(maxSize));
			const Translated both = translate(3, 80, maxSize);
			EXPECT_EQ(both.status, plain.status);
			EXPECT_TRUE(both.bytes.empty());
		}
	}
}

}  // namespace
