// The encoder as hosts use it: the built add-on loaded with dlopen, calls on
// many threads at once, and transkit's translate verb.
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

#include "GifEncodeSupport.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "WebSafePalette.h"

namespace {

// The type codes are four ASCII characters packed with the first in the top byte: 0x62697473
// spells "bits", 0x47494620 spells "GIF " with a trailing space.
constexpr uint32 kBits = 0x62697473;
constexpr uint32 kGif = 0x47494620;

struct Result {
	status_t status;
	std::vector<uint8> bytes;
	bool operator==(const Result&) const = default;
};

// Builds its own source, destination and info on each call, so threads that call it at once share
// just the add-on and the const input. The destination's bytes are returned whatever the status
// is.
Result TranslateWith(const LoadedAddOn& addOn, const std::vector<uint8>& input, uint32 inType,
	uint32 outType, BMessage* extension, bool failWrites = false)
{
	TestStream source(input);
	TestStream destination;
	if (failWrites)
		destination.FailWritesFrom(1, B_DEVICE_FULL);
	// No Identify runs here: the info is zeroed and the input type is its one filled field.
	translator_info info{};
	info.type = inType;
	status_t status = addOn.Translate(&source, &info, extension, outType, &destination);
	return Result{status, destination.Data()};
}

// A 24 x 17 picture with gradients, transparent corners and a cyan block.
std::vector<uint8> Picture(int seed)
{
	// The seed shifts red and blue, so different seeds give different pictures. Red stays at or
	// below 230 + seed and green at or below 240, so for the small seeds used here neither wraps.
	const uint32 width = 24, height = 17;
	std::vector<Rgba> pixels;
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			// The corners are 3 x 3 pixels each: columns 0-2 and 21-23 in rows 0-2 and 14-16. The
			// block covers columns 9-13 of rows 6-9.
			bool corner = (x < 3 || x > 20) && (y < 3 || y > 13);
			bool block = x > 8 && x < 14 && y > 5 && y < 10;
			pixels.push_back(block ? Rgba{0, 255, 255}
								   : Rgba{uint8(x * 10 + seed), uint8(y * 15),
									   uint8((x * y + seed * 7) % 256), uint8(corner ? 0 : 255)});
		}
	}
	return MakeBits(width, height, pixels);
}

// Points XDG_CONFIG_HOME at a temporary directory before each test body runs, so the settings come
// from there and not from the user's own configuration. The variable is set before the test starts
// threads, since setenv must not race with readers of the environment.
class GifEncodeHostTest : public testing::Test {
protected:
	void SetUp() override
	{
		fConfig = MakeTempDir("gif-encode-host");
		setenv("XDG_CONFIG_HOME", fConfig.c_str(), 1);
	}

	// A settings file: the defaults but threshold 100 and dithering on.
	void WriteSettingsFile()
	{
		std::string directory = fConfig + "/transkit";
		// The directory has to exist before the file in it can be created.
		mkdir(directory.c_str(), 0700);
		WriteFileBytes(directory + "/KX_Wicket",
			{2, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 255, 255, 0, 0, 1, 0, 0});
	}

	std::string fConfig;
};

TEST_F(GifEncodeHostTest, IdentifyThenTranslate)
{
	LoadedAddOn addOn("Wicket");
	ASSERT_TRUE(addOn.IsLoaded());
	std::vector<uint8> bits = Picture(0);
	TestStream source(bits);
	translator_info info{};
	ASSERT_EQ(addOn.Identify(&source, nullptr, nullptr, &info, kGif), B_OK);
	EXPECT_EQ(info.type, kBits);
	TestStream destination;
	// The stream and the info go on exactly as Identify left them, with no rewind in between, as a
	// host would pass them.
	ASSERT_EQ(addOn.Translate(&source, &info, nullptr, kGif, &destination), B_OK);
	SlurpedGif gif = SlurpGif(destination.Data());
	ASSERT_EQ(gif.error, 0);
	EXPECT_EQ(gif.width, 24);
	EXPECT_EQ(gif.height, 17);
	// The four bytes of a GIF graphic control extension: flags with the transparency bit set, a
	// two-byte delay of 0, and the transparent index. The web-safe colours fill 0 to 215, so 216
	// is the first free index.
	std::vector<uint8> control = {1, 0, 0, 216};
	EXPECT_EQ(gif.control, control);
	EXPECT_EQ(gif.rows[0][0], 216);
	// Column 10 of row 7 lies in the cyan block: 36 * 0 + 6 * 5 + 5 = 35.
	EXPECT_EQ(gif.rows[7][10], 35);
}

// Runs every job once in sequence to get the expected results, then gives each job a thread of its
// own that repeats it on the same loaded add-on. State shared between calls would show up as a
// differing status or byte.
TEST_F(GifEncodeHostTest, ConcurrentCallsGiveTheSameBytes)
{
	WriteSettingsFile();
	LoadedAddOn addOn("Wicket");
	ASSERT_TRUE(addOn.IsLoaded());

	struct Job {
		std::vector<uint8> input;
		uint32 inType;
		uint32 outType;
		Overrides overrides;
		bool failWrites = false;
	};
	std::vector<Job> jobs = {
		{Picture(1), kBits, kGif, {}},
		{Picture(2), kBits, kGif, {.palette = 1, .interlace = true}},
		{Picture(3), kBits, kGif, {.palette = 2, .transparency = 1}},
		{Picture(4), kBits, kGif, {.palette = 3, .dither = false}},
		{Picture(5), kBits, kGif,
			{.palette = 2, .transparency = 0, .dither = true, .interlace = true}},
		{Picture(6), kBits, kGif, {.transparency = 1, .chromakey = Rgba{0, 255, 255, 0}}},
		// A call whose every write fails reports giflib's write failure.
		{Picture(7), kBits, kGif, {.palette = 2}, true},
		{Picture(8), kBits, kGif, {.palette = 1}, true},
	};
	// Both directions: the GIFs written so far decoded again.
	std::vector<Result> expected;
	for (Job& job : jobs) {
		BMessage extension = MakeExtension(job.overrides);
		expected.push_back(
			TranslateWith(addOn, job.input, job.inType, job.outType, &extension, job.failWrites));
	}
	// Jobs 8 to 11 decode the output of jobs 0 to 3. They are appended after the loop above
	// because push_back may move the elements that loop refers to.
	for (size_t i = 0; i < 4; i++)
		jobs.push_back(Job{expected[i].bytes, kGif, kBits, {}});
	for (size_t i = 8; i < jobs.size(); i++)
		expected.push_back(TranslateWith(addOn, jobs[i].input, kGif, kBits, nullptr));
	for (size_t i = 0; i < 6; i++)
		EXPECT_EQ(expected[i].status, B_OK) << i;
	// The stream fails with B_DEVICE_FULL, yet the caller sees B_ILLEGAL_DATA.
	EXPECT_EQ(expected[6].status, B_ILLEGAL_DATA);
	EXPECT_EQ(expected[7].status, B_ILLEGAL_DATA);
	// The settings file is in force: it turns dithering on.
	BMessage undithered = MakeExtension({.dither = false});
	// Job 0 sets no dither override. If the file were ignored and dithering off, both outputs
	// would be equal.
	EXPECT_NE(TranslateWith(addOn, jobs[0].input, kBits, kGif, &undithered).bytes,
		expected[0].bytes);

	// Sized before any thread starts: each thread appends to its own element, and the outer vector
	// must not reallocate meanwhile.
	std::vector<std::vector<Result>> results(jobs.size());
	std::vector<std::thread> threads;
	for (size_t i = 0; i < jobs.size(); i++) {
		// The index is captured by value because the loop goes on changing it. Everything else is
		// captured by reference and outlives the threads, which are joined below.
		threads.emplace_back([&, i] {
			BMessage extension = MakeExtension(jobs[i].overrides);
			for (int round = 0; round < 25; round++) {
				results[i].push_back(
					TranslateWith(addOn, jobs[i].input, jobs[i].inType, jobs[i].outType,
						jobs[i].inType == kBits ? &extension : nullptr, jobs[i].failWrites));
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (size_t i = 0; i < jobs.size(); i++) {
		for (const Result& result : results[i]) {
			EXPECT_EQ(result.status, expected[i].status) << i;
			EXPECT_TRUE(result.bytes == expected[i].bytes) << i;
		}
	}
}

TEST_F(GifEncodeHostTest, SettingsFileSteersTranslations)
{
	WriteSettingsFile();
	LoadedAddOn addOn("Wicket");
	// Threshold 100 from the file: alpha 99 is transparent, 100 is not.
	std::vector<uint8> bits = MakeBits(2, 1, {{255, 0, 0, 99}, {255, 0, 0, 100}});
	// With no extension the threshold can come only from the file. The second pixel is pure red,
	// an exact palette entry: 36 * 5 = 180.
	Result result = TranslateWith(addOn, bits, kBits, kGif, nullptr);
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(IndexGrid(SlurpGif(result.bytes).rows), "216 180\n");
}

std::string OutputDir()
{
	return MakeTempDir("gif-encode-transkit");
}

TEST_F(GifEncodeHostTest, TranskitPngToGifEqualsBitsToGif)
{
	std::string out = OutputDir();
	std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + fConfig};
	const std::vector<std::vector<std::string>> settings = {
		{},
		{"--set", "palette=optimized", "--set", "dither=true"},
		{"--set", "palette=greyscale", "--set", "interlace=true"},
		{"--set", "transparency=chromakey", "--set", "chromakey=0,255,255"},
		{"--set", "palette=system", "--set", "transparency=alpha", "--set", "threshold=200"},
	};
	for (const std::vector<std::string>& options : settings) {
		std::vector<std::string> fromPng
			= {"translate", "--to", "gif", SourcePath("samples/sunset.png"), out + "/png.gif"};
		std::vector<std::string> fromBits
			= {"translate", "--to", "gif", SourcePath("samples/sunset.bits"), out + "/bits.gif"};
		// Inserted right after the verb, giving "translate --set ... --to gif input output".
		fromPng.insert(fromPng.begin() + 1, options.begin(), options.end());
		fromBits.insert(fromBits.begin() + 1, options.begin(), options.end());
		CommandResult png = RunTranskit(fromPng, "", environment);
		CommandResult bits = RunTranskit(fromBits, "", environment);
		// Each round overwrites the same two files, so a failed run has to stop the test here;
		// otherwise the comparison could read files left by the round before.
		ASSERT_EQ(png.exitCode, 0) << png.err;
		ASSERT_EQ(bits.exitCode, 0) << bits.err;
		std::vector<uint8> gif = ReadFileBytes(out + "/png.gif");
		EXPECT_EQ(gif, ReadFileBytes(out + "/bits.gif"));
		SlurpedGif slurped = SlurpGif(gif);
		EXPECT_EQ(slurped.error, 0);
		EXPECT_EQ(slurped.width, 48);
		EXPECT_EQ(slurped.height, 32);
	}

	// The chroma-key block of the sample is transparent.
	CommandResult keyed
		= RunTranskit({"translate", "--set", "transparency=chromakey", "--set", "interlace=true",
						  "--to", "gif", SourcePath("samples/sunset.png"), out + "/keyed.gif"},
			"", environment);
	ASSERT_EQ(keyed.exitCode, 0) << keyed.err;
	SlurpedGif gif = SlurpGif(ReadFileBytes(out + "/keyed.gif"));
	EXPECT_TRUE(gif.interlaced);
	std::vector<uint8> control = {1, 0, 0, 216};
	EXPECT_EQ(gif.control, control);
	// Column 20 of row 15 lies inside the key-coloured block, column 5 of row 25 outside it.
	EXPECT_EQ(gif.rows[15][20], 216);
	EXPECT_NE(gif.rows[25][5], 216);
}

TEST_F(GifEncodeHostTest, TranskitReportsFailures)
{
	std::string out = OutputDir();
	std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + fConfig};
	// The raw form reaches the encoder, which refuses it; the named form is
	// refused before anything is read.
	CommandResult badPalette = RunTranskit({"translate", "--set", "int32:palette=9", "--to", "gif",
											   SourcePath("samples/sunset.bits"), out + "/bad.gif"},
		"", environment);
	// Exit code 1 stands for a translation that was tried and failed, 2 for an option rejected
	// beforehand.
	EXPECT_EQ(badPalette.exitCode, 1);
	EXPECT_NE(badPalette.err.find("B_BAD_VALUE"), std::string::npos) << badPalette.err;
	CommandResult namedPalette
		= RunTranskit({"translate", "--set", "palette=9", "--to", "gif",
						  SourcePath("samples/sunset.bits"), out + "/bad.gif"},
			"", environment);
	EXPECT_EQ(namedPalette.exitCode, 2);
	EXPECT_NE(namedPalette.err.find("out of range"), std::string::npos) << namedPalette.err;

	std::vector<uint8> png = ReadFileBytes(SourcePath("samples/sunset.png"));
	// The first half keeps the PNG signature, so the file is still taken for a PNG and the failure
	// comes from decoding it.
	png.resize(png.size() / 2);
	WriteFileBytes(out + "/cut.png", png);
	CommandResult cut = RunTranskit(
		{"translate", "--to", "gif", out + "/cut.png", out + "/cut.gif"}, "", environment);
	EXPECT_EQ(cut.exitCode, 1);
	EXPECT_NE(cut.err.find("the PNG data is damaged or ends early: B_ILLEGAL_DATA"),
		std::string::npos)
		<< cut.err;
}

TEST_F(GifEncodeHostTest, TranskitEncodesRealPngs)
{
	// Each pixel of a real PNG gets its web-safe index, or 216 below alpha 128.
	std::string out = OutputDir();
	// No settings file is written here, so dithering stays off and each index depends on its own
	// pixel alone.
	std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + fConfig};
	for (const char* name :
		{"git-logo.png", "git-favicon.png", "fvwm-bg1.png", "fvwm-conf.png", "libxslt-up.png"}) {
		SCOPED_TRACE(name);
		std::string png = SourcePath(std::string("tests/fixtures/png/") + name);
		CommandResult gifRun
			= RunTranskit({"translate", "--to", "gif", png, out + "/real.gif"}, "", environment);
		ASSERT_EQ(gifRun.exitCode, 0) << gifRun.err;
		// The same PNG translated to bits supplies the pixel values from which the expected
		// indices are worked out.
		CommandResult bitsRun
			= RunTranskit({"translate", "--to", "bits", png, out + "/real.bits"}, "", environment);
		ASSERT_EQ(bitsRun.exitCode, 0) << bitsRun.err;
		std::vector<uint8> bits = ReadFileBytes(out + "/real.bits");
		SlurpedGif gif = SlurpGif(ReadFileBytes(out + "/real.gif"));
		ASSERT_EQ(gif.error, 0);
		// A 32-byte header and four bytes per pixel without row padding. This must hold before the
		// offsets below are used to index the data.
		ASSERT_EQ(size_t(gif.width) * gif.height * 4 + 32, bits.size());
		std::vector<std::vector<uint8>> expected;
		for (int y = 0; y < gif.height; y++) {
			std::vector<uint8> row;
			for (int x = 0; x < gif.width; x++) {
				const uint8* pixel = &bits[32 + (size_t(y) * gif.width + x) * 4];
				// Pixels are stored blue, green, red, alpha. The top five bits of red, green and
				// blue form a 15-bit map address, red highest: red 224, green 0, blue 24 gives
				// 28672 + 0 + 3 = 28675, where the map holds 181.
				row.push_back(pixel[3] < 128 ? 216
											 : kWebSafeIndexMap[((pixel[2] & 0xF8) << 7)
												 | ((pixel[1] & 0xF8) << 2) | (pixel[0] >> 3)]);
			}
			expected.push_back(row);
		}
		EXPECT_EQ(IndexGrid(gif.rows), IndexGrid(expected));
	}
}

}  // namespace
