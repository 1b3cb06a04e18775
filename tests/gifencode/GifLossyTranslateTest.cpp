// The "lossy" and "max-size" settings as hosts use them: through the built
// add-on (lossy 0, and a target the plain file meets, keep today's bytes)
// and through transkit translate, with the files read back by Pillow, a
// decoder of its own: a photo and a real animation get smaller, every
// composed pixel within the level's error of the file written without
// lossy; a size target is met or refused with words and no file.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GifEncodeSupport.h"
#include "GifLossyEncoder.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"

namespace {

constexpr uint32 kBits = 0x62697473;
constexpr uint32 kGif = 0x47494620;
constexpr uint32 kKmed = 0x6B6D6564;

const char* const kPhoto = "tests/fixtures/png/matplotlib-grace-hopper-crop.png";
const char* const kAnimation = "tests/fixtures/gif/dijit-loading.gif";

std::vector<uint8> Translated(const LoadedAddOn& addOn, const std::vector<uint8>& input,
	uint32 inType, uint32 outType, BMessage* extension, status_t* status = nullptr)
{
	TestStream source(input);
	TestStream destination;
	translator_info info{};
	info.type = inType;
	status_t result = addOn.Translate(&source, &info, extension, outType, &destination);
	if (status != nullptr)
		*status = result;
	else
		EXPECT_EQ(result, B_OK);
	return destination.Data();
}

// Pillow's reading of two GIFs, frame by frame composed: the frame counts,
// the largest error (sum of squared red, green and blue differences) of a
// pixel opaque in both, the pixels opaque in one alone, and the PSNR of the
// second against the first. Empty without Pillow.
struct Comparison {
	int frames = 0;
	int otherFrames = 0;
	long maxError = 0;
	long alphaDifferences = 0;
	double psnr = 0;
};

bool HavePillow()
{
	return system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
}

Comparison Compare(const std::string& reference, const std::string& other)
{
	const std::string script
		= "import sys\n"
		  "from PIL import Image, ImageSequence\n"
		  "import math\n"
		  "def frames(p):\n"
		  "    return [f.convert('RGBA').tobytes() for f in "
		  "ImageSequence.Iterator(Image.open(p))]\n"
		  "a = frames(sys.argv[1]); b = frames(sys.argv[2])\n"
		  "worst = 0; alpha = 0; total = 0.0; n = 0\n"
		  "for x, y in zip(a, b):\n"
		  "    for i in range(0, len(x), 4):\n"
		  "        if (x[i+3] > 127) != (y[i+3] > 127): alpha += 1; continue\n"
		  "        if x[i+3] <= 127: continue\n"
		  "        e = sum((x[i+c] - y[i+c]) ** 2 for c in range(3))\n"
		  "        worst = max(worst, e); total += e; n += 3\n"
		  "psnr = 99.0 if total == 0 else 10 * math.log10(255 * 255 * n / total)\n"
		  "print(len(a), len(b), worst, alpha, psnr)\n";
	const std::string file = MakeTempDir("gif-lossy-compare") + "/compare.py";
	std::vector<uint8> bytes(script.begin(), script.end());
	WriteFileBytes(file, bytes);
	std::istringstream out(CommandOutput(
		"/usr/bin/python3 '" + file + "' '" + reference + "' '" + other + "' 2>/dev/null"));
	Comparison comparison;
	out >> comparison.frames >> comparison.otherFrames >> comparison.maxError
		>> comparison.alphaDifferences >> comparison.psnr;
	return comparison;
}

// The two files compared as Compare does, expecting frames frames in each,
// every pixel opaque in both within lossy's error and none opaque in one
// alone.
Comparison CompareWithinError(const std::string& reference, const std::string& other, int frames,
	int32 lossy)
{
	Comparison c = Compare(reference, other);
	EXPECT_EQ(c.frames, frames);
	EXPECT_EQ(c.otherFrames, frames);
	EXPECT_EQ(c.alphaDifferences, 0);
	EXPECT_LE(c.maxError, long(LossyAllowedError(lossy)));
	return c;
}

long FileSize(const std::string& path)
{
	return long(ReadFileBytes(path).size());
}

class GifLossyTranslateTest : public testing::Test {
protected:
	void SetUp() override
	{
		fDirectory = MakeTempDir("gif-lossy");
		setenv("XDG_CONFIG_HOME", fDirectory.c_str(), 1);
		fEnvironment = {"XDG_CONFIG_HOME=" + fDirectory};
	}

	// transkit translate IN OUT with the settings given.
	CommandResult Translate(const std::string& in, const std::string& out,
		const std::vector<std::string>& settings, bool verbose = false)
	{
		std::vector<std::string> arguments = {"translate", "--to", "gif"};
		if (verbose)
			arguments.push_back("-v");
		for (const std::string& setting : settings) {
			arguments.push_back("--set");
			arguments.push_back(setting);
		}
		arguments.push_back(in);
		arguments.push_back(out);
		return RunTranskit(arguments, "", fEnvironment);
	}

	std::string fDirectory;
	std::vector<std::string> fEnvironment;
};

TEST_F(GifLossyTranslateTest, LossyZeroAndATargetMetAtOnceKeepTodaysBytes)
{
	LoadedAddOn wicket("Wicket");
	ASSERT_TRUE(wicket.IsLoaded());
	BMessage none;
	const std::vector<uint8> photo = ReadFileBytes(SourcePath("samples/sunset.bits"));
	std::vector<std::vector<uint8>> kmeds;
	for (const char* gif : {kAnimation, "samples/animated.gif"})
		kmeds.push_back(Translated(wicket, ReadFileBytes(SourcePath(gif)), kGif, kKmed, &none));

	struct Case {
		int32 palette;
		bool dither;
	};
	for (Case c : {Case{0, false}, Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false},
			 Case{4, false}}) {
		SCOPED_TRACE("palette " + std::to_string(c.palette) + (c.dither ? ", dither" : ""));
		auto translate
			= [&](const std::vector<uint8>& input, uint32 type, int32 lossy, int32 maxSize) {
				  BMessage extension = MakeExtension({.palette = c.palette, .dither = c.dither});
				  if (lossy >= 0)
					  extension.AddInt32("lossy", lossy);
				  if (maxSize > 0)
					  extension.AddInt32("max-size", maxSize);
				  return Translated(wicket, input, type, kGif, &extension);
			  };
		std::vector<std::pair<std::vector<uint8>, uint32>> inputs = {{photo, kBits}};
		for (const std::vector<uint8>& kmed : kmeds)
			inputs.emplace_back(kmed, kKmed);
		for (const auto& [input, type] : inputs) {
			std::vector<uint8> today = translate(input, type, -1, 0);
			ASSERT_FALSE(today.empty());
			EXPECT_EQ(translate(input, type, 0, 0), today);
			EXPECT_EQ(translate(input, type, -1, int32(today.size())), today);
		}
	}
}

TEST_F(GifLossyTranslateTest, APhotoGetsSmallerWithinTheErrorOfEachLevel)
{
	if (!HavePillow())
		GTEST_SKIP() << "needs Pillow";
	const std::string photo = SourcePath(kPhoto);
	for (const char* palette : {"best", "websafe"}) {
		for (bool dither : {false, true}) {
			SCOPED_TRACE(std::string(palette) + (dither ? ", dither" : ""));
			std::vector<std::string> settings
				= {std::string("palette=") + palette, dither ? "dither=true" : "dither=false"};
			const std::string exact = fDirectory + "/exact.gif";
			ASSERT_EQ(Translate(photo, exact, settings).exitCode, 0);
			const long exactSize = FileSize(exact);
			long atTwenty = 0;
			for (int32 lossy : {20, 80, 200}) {
				SCOPED_TRACE(lossy);
				const std::string out = fDirectory + "/lossy" + std::to_string(lossy) + ".gif";
				std::vector<std::string> with = settings;
				with.push_back("lossy=" + std::to_string(lossy));
				CommandResult result = Translate(photo, out, with);
				ASSERT_EQ(result.exitCode, 0) << result.err;
				// Against the file without lossy: every pixel within the
				// level's error, none made transparent.
				Comparison c = CompareWithinError(exact, out, 1, lossy);
				// The web-safe colours lie 51 apart on an axis: only a level
				// whose error reaches that far (135 and above) changes them.
				const bool reaches = std::string(palette) == "best" || lossy >= 135;
				if (lossy == 20)
					atTwenty = FileSize(out);
				if (lossy == 80 && reaches) {
					EXPECT_LT(FileSize(out), exactSize * 3 / 4);
					EXPECT_GT(c.psnr, 24.0);
				}
				if (lossy == 200) {
					EXPECT_LT(FileSize(out), exactSize * 3 / 4);
					EXPECT_LE(FileSize(out), atTwenty);
				}
			}
		}
	}
}

TEST_F(GifLossyTranslateTest, ARealAnimationGetsSmallerWithEveryComposedFrameWithinTheError)
{
	if (!HavePillow())
		GTEST_SKIP() << "needs Pillow";
	// The animation's frames as the kit reads them, then written again.
	const std::string kmed = fDirectory + "/frames.kmed";
	CommandResult frames = RunTranskit({"translate", "--to", "kmed", SourcePath(kAnimation), kmed},
		"", fEnvironment);
	ASSERT_EQ(frames.exitCode, 0) << frames.err;
	// Tables of the images' own (optimized, best) and one global table
	// (greyscale, whose pictures hold indices).
	struct Case {
		const char* palette;
		int32 lossy;
	};
	for (Case test :
		{Case{"optimized", 40}, Case{"optimized", 120}, Case{"best", 60}, Case{"greyscale", 40}}) {
		const char* palette = test.palette;
		const int32 lossy = test.lossy;
		SCOPED_TRACE(std::string(palette) + " " + std::to_string(lossy));
		const std::string exact = fDirectory + "/exact.gif";
		ASSERT_EQ(Translate(kmed, exact, {std::string("palette=") + palette}).exitCode, 0);
		{
			const std::string out = fDirectory + "/lossy.gif";
			CommandResult result = Translate(kmed, out,
				{std::string("palette=") + palette, "lossy=" + std::to_string(lossy)});
			ASSERT_EQ(result.exitCode, 0) << result.err;
			CompareWithinError(exact, out, 4, lossy);
			EXPECT_LT(FileSize(out), FileSize(exact));
		}
	}
}

// A colour that drifts a little at each frame: each frame is near the one
// before, but the frames left as they were must be held against what the
// screen still shows, not against the frame before, or the error adds up
// from frame to frame beyond the level's.
TEST_F(GifLossyTranslateTest, ErrorsDoNotAddUpOverFramesLeftAsShown)
{
	if (!HavePillow())
		GTEST_SKIP() << "needs Pillow";
	std::vector<std::string> frames;
	for (int k = 0; k < 10; k++) {
		const std::string frame = fDirectory + "/frame" + std::to_string(k) + ".bits";
		std::vector<Rgba> pixels = Fill(16, 12, Rgba{uint8(60 + 9 * k), 90, uint8(200 - 5 * k)});
		// A corner that does change, so that every frame has an image.
		pixels[0] = Rgba{uint8(k * 25), 0, 0};
		WriteFileBytes(frame, MakeBits(16, 12, pixels));
		frames.push_back(frame);
	}
	for (const char* palette : {"optimized", "greyscale"}) {
		SCOPED_TRACE(palette);
		auto animate = [&](const std::string& out, int32 lossy) {
			std::vector<std::string> arguments = {"animate", "--to", "gif", "--set",
				std::string("palette=") + palette, "--set", "lossy=" + std::to_string(lossy)};
			arguments.insert(arguments.end(), frames.begin(), frames.end());
			arguments.push_back(out);
			return RunTranskit(arguments, "", fEnvironment);
		};
		const std::string exact = fDirectory + "/drift-exact.gif";
		const std::string lossy = fDirectory + "/drift-lossy.gif";
		ASSERT_EQ(animate(exact, 0).exitCode, 0);
		CommandResult result = animate(lossy, 80);
		ASSERT_EQ(result.exitCode, 0) << result.err;
		CompareWithinError(exact, lossy, 10, 80);
		// Some frames were left as shown: the file is smaller.
		EXPECT_LT(FileSize(lossy), FileSize(exact));
	}
}

TEST_F(GifLossyTranslateTest, ASizeTargetIsMetOrRefusedWithNothingWritten)
{
	const std::string photo = SourcePath(kPhoto);
	const std::string exact = fDirectory + "/exact.gif";
	ASSERT_EQ(Translate(photo, exact, {"palette=best"}).exitCode, 0);
	const long size = FileSize(exact);

	// K is 1024 bytes; the note on -v tells the target read and what met it.
	struct Target {
		std::string text;
		long bytes;
	};
	const long half = size / 2 / 1024;
	for (const Target& target : {Target{std::to_string(half) + "K", half * 1024},
			 Target{std::to_string(size / 4), size / 4}, Target{"1M", 1024 * 1024}}) {
		SCOPED_TRACE(target.text);
		const std::string out = fDirectory + "/target.gif";
		CommandResult result
			= Translate(photo, out, {"palette=best", "max-size=" + target.text}, true);
		ASSERT_EQ(result.exitCode, 0) << result.err;
		EXPECT_LE(FileSize(out), target.bytes);
		const size_t note
			= result.err.find("max-size " + std::to_string(target.bytes) + ": lossy ");
		ASSERT_NE(note, std::string::npos) << result.err;
		// The search is bounded: the call's settings, lossy 200, eight
		// halvings of the level, 2 colours, eight halvings of the colours.
		const size_t tried = result.err.find(" tried)", note);
		ASSERT_NE(tried, std::string::npos) << result.err;
		const size_t open = result.err.rfind('(', tried);
		EXPECT_LE(std::stoi(result.err.substr(open + 1, tried - open - 1)), 19) << result.err;
		if (target.bytes >= size) {
			// Met at once: the file of the settings alone.
			EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(exact));
		}
	}

	// An animation through the kmed route too.
	const std::string kmed = fDirectory + "/frames.kmed";
	ASSERT_EQ(
		RunTranskit({"translate", "--to", "kmed", SourcePath(kAnimation), kmed}, "", fEnvironment)
			.exitCode,
		0);
	const std::string animation = fDirectory + "/animation.gif";
	ASSERT_EQ(Translate(kmed, animation, {"palette=optimized"}).exitCode, 0);
	const long target = FileSize(animation) * 3 / 4;
	const std::string smaller = fDirectory + "/smaller.gif";
	CommandResult fitted
		= Translate(kmed, smaller, {"palette=optimized", "max-size=" + std::to_string(target)});
	ASSERT_EQ(fitted.exitCode, 0) << fitted.err;
	EXPECT_LE(FileSize(smaller), target);

	// Out of reach: words that say so, exit status 1, no file; a file that
	// was there stays as it was.
	const std::string kept = fDirectory + "/kept.gif";
	WriteFileBytes(kept, {1, 2, 3});
	CommandResult refused = Translate(photo, kept, {"max-size=100"});
	EXPECT_EQ(refused.exitCode, 1);
	EXPECT_NE(refused.err.find("max-size 100 cannot be met"), std::string::npos) << refused.err;
	EXPECT_EQ(ReadFileBytes(kept), (std::vector<uint8>{1, 2, 3}));
	const std::string absent = fDirectory + "/absent.gif";
	EXPECT_EQ(Translate(photo, absent, {"max-size=100"}).exitCode, 1);
	FILE* file = fopen(absent.c_str(), "rb");
	EXPECT_EQ(file, nullptr);
	if (file != nullptr)
		fclose(file);
}

// Damaged and oversized input gets the status it gets without the new
// settings; with max-size nothing at all is written (a trial's bytes never
// reach the destination), and the host's limits hold for every trial.
TEST_F(GifLossyTranslateTest, BadInputKeepsItsStatusAndATargetWritesNothing)
{
	LoadedAddOn wicket("Wicket");
	ASSERT_TRUE(wicket.IsLoaded());
	BMessage none;
	const std::vector<uint8> kmed
		= Translated(wicket, ReadFileBytes(SourcePath(kAnimation)), kGif, kKmed, &none);
	const std::vector<uint8> bits = ReadFileBytes(SourcePath("samples/sunset.bits"));
	struct Input {
		std::string name;
		std::vector<uint8> bytes;
		uint32 type;
		int64 maxFrames = 0;
	};
	std::vector<Input> inputs;
	for (size_t cut : {size_t(20), kmed.size() / 3, kmed.size() - 7})
		inputs.push_back({"kmed cut at " + std::to_string(cut),
			std::vector<uint8>(kmed.begin(), kmed.begin() + ptrdiff_t(cut)), kKmed});
	inputs.push_back({"kmed over the frame limit", kmed, kKmed, 2});
	inputs.push_back(
		{"bits cut short", std::vector<uint8>(bits.begin(), bits.begin() + 40), kBits});
	for (const Input& input : inputs) {
		SCOPED_TRACE(input.name);
		auto translate = [&](const char* key, int32 value, size_t* written) {
			BMessage extension = MakeExtension({.palette = 2});
			if (key != nullptr)
				extension.AddInt32(key, value);
			if (input.maxFrames > 0)
				extension.AddInt64(B_TRANSLATION_MAX_FRAMES, input.maxFrames);
			status_t status = B_OK;
			*written
				= Translated(wicket, input.bytes, input.type, kGif, &extension, &status).size();
			return status;
		};
		size_t plain = 0;
		size_t lossy = 0;
		size_t target = 0;
		const status_t expected = translate(nullptr, 0, &plain);
		EXPECT_NE(expected, B_OK);
		EXPECT_EQ(translate("lossy", 80, &lossy), expected);
		EXPECT_EQ(translate("max-size", 1 << 20, &target), expected);
		EXPECT_EQ(target, 0u);
	}
}

TEST_F(GifLossyTranslateTest, TheVocabularyRefusesBadValues)
{
	const std::string photo = SourcePath(kPhoto);
	const std::string out = fDirectory + "/bad.gif";
	struct Bad {
		std::string setting;
		std::string words;
	};
	for (const Bad& bad : {Bad{"lossy=201", "out of range"}, Bad{"lossy=-1", "out of range"},
			 Bad{"lossy=much", "is not"}, Bad{"max-size=12Q", "is not a size in bytes"},
			 Bad{"max-size=-5", "is not a size in bytes"},
			 Bad{"max-size=3G", "is not a size in bytes"}}) {
		SCOPED_TRACE(bad.setting);
		CommandResult result = Translate(photo, out, {bad.setting});
		EXPECT_EQ(result.exitCode, 2);
		EXPECT_NE(result.err.find(bad.words), std::string::npos) << result.err;
	}
	FILE* file = fopen(out.c_str(), "rb");
	EXPECT_EQ(file, nullptr);
	if (file != nullptr)
		fclose(file);
}

}  // namespace
