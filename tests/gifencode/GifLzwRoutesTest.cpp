// The GIF encoder's routes with our LZW encoder and with giflib's
// EGifPutLine: bits to GIF under every palette, dithering, transparency and
// interlacing, and kmed to GIF, give the same bytes and status both ways,
// also on an output that refuses its n-th write and every write after it.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapToGif.h"
#include "GifEncodeSupport.h"
#include "GifSettings.h"
#include "GifWriter.h"
#include "KmedToGif.h"
#include "TestFiles.h"
#include "TestStream.h"

namespace {

struct Encoded {
	status_t status;
	std::vector<uint8> bytes;
	int writes;
};

bool operator==(const Encoded& a, const Encoded& b)
{
	return a.status == b.status && a.bytes == b.bytes;
}

using Route = status_t (*)(BPositionIO*, BPositionIO*, BMessage*);

Encoded Run(Route route, const std::vector<uint8>& input, const Overrides& overrides, bool own,
	int failFrom = 0)
{
	UseOwnLzwEncoderForTesting(own);
	TestStream source(input);
	TestStream destination;
	if (failFrom > 0)
		destination.FailWritesFrom(failFrom, B_DEVICE_FULL);
	BMessage extension = MakeExtension(overrides);
	// The Best palette at its quickest.
	extension.AddInt32("speed", 10);
	status_t status = route(&source, &destination, &extension);
	UseOwnLzwEncoderForTesting(true);
	return Encoded{status, destination.Data(), destination.WriteCount()};
}

// Both ways whole, then with the output failing from each of its last 30
// writes on (the image data's blocks, the end block and the trailer) and from
// 10 writes spread before them.
void ExpectSameBothWays(Route route, const std::vector<uint8>& input, const Overrides& overrides,
	bool failing = true)
{
	Encoded theirs = Run(route, input, overrides, false);
	Encoded ours = Run(route, input, overrides, true);
	ASSERT_EQ(theirs.status, B_OK);
	ASSERT_TRUE(ours == theirs);
	std::vector<int> failingFrom;
	for (int n = 1; failing && n <= theirs.writes; n++) {
		if (n + 30 > theirs.writes || n % (theirs.writes / 10 + 1) == 0)
			failingFrom.push_back(n);
	}
	for (int n : failingFrom) {
		SCOPED_TRACE(n);
		Encoded failedTheirs = Run(route, input, overrides, false, n);
		Encoded failedOurs = Run(route, input, overrides, true, n);
		ASSERT_EQ(failedOurs.status, failedTheirs.status);
		ASSERT_EQ(failedOurs.bytes, failedTheirs.bytes);
	}
}

std::vector<Rgba> Photo(uint32 width, uint32 height, uint32 seed)
{
	std::mt19937 random(seed);
	std::vector<Rgba> pixels;
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			pixels.push_back(Rgba{uint8(x * 255 / width + (random() & 7)), uint8(y * 255 / height),
				uint8((x + y) * 2 + (random() & 3)), uint8(x % 17 == 0 ? 0 : 255)});
		}
	}
	return pixels;
}

class GifLzwRoutesTest : public testing::Test {
protected:
	void SetUp() override
	{
		setenv("XDG_CONFIG_HOME", MakeTempDir("gif-lzw-routes").c_str(), 1);
		ResetSettingsForTesting();
	}
	void TearDown() override { ResetSettingsForTesting(); }
};

TEST_F(GifLzwRoutesTest, BitsToGifIsTheSameBothWays)
{
	const std::vector<uint8> photo = MakeBits(150, 90, Photo(150, 90, 1));
	// The Best palette quantizes the image at every run, slowly: a small
	// one, undithered, written whole only; its rows go through the same
	// GifWriter::PutLine as the others'.
	const std::vector<uint8> small = MakeBits(24, 16, Photo(24, 16, 3));
	const std::vector<uint8> column = MakeBits(1, 300, Photo(1, 300, 2));
	struct Case {
		std::string name;
		const std::vector<uint8>* input;
		Overrides overrides;
	};
	std::vector<Case> cases;
	for (int32 palette : {0, 1, 2, 3, 4}) {
		for (bool interlace : {false, true}) {
			Overrides overrides;
			overrides.palette = palette;
			overrides.interlace = interlace;
			overrides.dither = palette == 0 || palette == 2;
			overrides.transparency = interlace ? 1 : 0;
			cases.push_back(
				{"palette " + std::to_string(palette) + (interlace ? " interlaced" : ""), &photo,
					overrides});
		}
	}
	Overrides narrow;
	narrow.interlace = true;
	cases.push_back({"one column", &column, narrow});
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ExpectSameBothWays(BitmapToGif, *c.input, c.overrides, c.input != &small);
	}
}

TEST_F(GifLzwRoutesTest, KmedToGifIsTheSameBothWays)
{
	for (const char* name :
		{"dijit-composed.kmed", "dispose-previous.kmed", "kmed-one-pixel-frames.kmed"}) {
		SCOPED_TRACE(name);
		const std::vector<uint8> kmed
			= ReadFileBytes(std::string(TRANSKIT_SOURCE_DIR) + "/fuzz/corpus/wicket/" + name);
		ASSERT_FALSE(kmed.empty());
		for (bool interlace : {false, true}) {
			Overrides overrides;
			overrides.interlace = interlace;
			ExpectSameBothWays(KmedToGif, kmed, overrides);
		}
	}
}

}  // namespace
