// Animated PNG written by the PNG add-on: from GIF (real files of Debian's
// packages), from frames gathered by animate, from APNG and still PNG; every
// frame as Pillow reads it equal to the picture put in, the delays and plays
// kept; each frame after the first only as large as what changed; the
// limits met before anything is written.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "AnimSupport.h"
#include "ApngTestSupport.h"
#include "ByteOrder.h"
#include "PngTestSupport.h"
#include "TestFiles.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"

namespace {

constexpr uint32 kKmed = FourCC("kmed"), kApng = FourCC("APNG");

// The fcTL rectangles of an APNG file, in order: width, height, left, top.
std::vector<std::vector<uint32>> FrameRects(const std::vector<uint8>& png)
{
	std::vector<std::vector<uint32>> rects;
	for (size_t at = 8; at + 12 <= png.size();) {
		uint32 length = LoadBigEndianInt32(&png[at]);
		if (memcmp(&png[at + 4], "fcTL", 4) == 0 && length == 26) {
			const uint8* data = &png[at + 12];
			rects.push_back({LoadBigEndianInt32(data), LoadBigEndianInt32(data + 4),
				LoadBigEndianInt32(data + 8), LoadBigEndianInt32(data + 12)});
		}
		at += 12 + size_t(length);
	}
	return rects;
}

class ApngEncode : public testing::Test {
protected:
	void SetUp() override
	{
		fDir = MakeTempDir("apng-encode");
		ASSERT_FALSE(fDir.empty());
	}

	std::string fDir;
};

}  // namespace

TEST_F(ApngEncode, GifFramesAreKeptAsPillowComposesThem)
{
	const std::string inputs[] = {SourcePath("samples/animated.gif"),
		SourcePath("tests/fixtures/gif/dijit-loading.gif"),
		std::string(kPixbufTests) + "/test-animation.gif", std::string(kPixbufTests) + "/aero.gif",
		std::string(kPixbufTests) + "/1_partyanimsm2.gif"};
	for (const std::string& gif : inputs) {
		SCOPED_TRACE(gif);
		std::string apng = fDir + "/out.png";
		CommandResult result = RunTranskit({"translate", "--to", "apng", gif, apng});
		ASSERT_EQ(result.exitCode, 0) << result.err;
		EXPECT_EQ(PillowApng("looks", apng, {gif}).out, "same\n");
		EXPECT_EQ(PillowApng("info", apng).out, PillowApng("info", gif).out);
		CommandResult identify = RunTranskit({"identify", "--json", apng});
		EXPECT_NE(identify.out.find("\"type\":\"APNG\""), std::string::npos) << identify.out;
	}
}

TEST_F(ApngEncode, AnimateGathersFramesAsApng)
{
	// A square moving over a still background: each later frame is only
	// the rectangle that changed.
	std::vector<std::string> frames;
	for (uint32 i = 0; i < 4; i++) {
		PngPicture picture{};
		picture.width = 32;
		picture.height = 20;
		picture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
		picture.depth = 8;
		for (uint32 y = 0; y < 20; y++) {
			for (uint32 x = 0; x < 32; x++) {
				bool square = x >= 4 + i * 3 && x < 10 + i * 3 && y >= 6 && y < 12;
				picture.samples.insert(picture.samples.end(),
					{uint8(square ? 250 : x * 7), uint8(square ? 250 : y * 11), 90,
						uint8(square || x > 2 ? 255 : 0)});
			}
		}
		frames.push_back(fDir + "/frame" + std::to_string(i) + ".png");
		WriteFileBytes(frames.back(), WritePngWithLibpng(picture));
	}
	std::string apng = fDir + "/moving.png";
	std::vector<std::string> arguments
		= {"animate", "--to", "apng", "--delay", "15", "--loop", "2"};
	arguments.insert(arguments.end(), frames.begin(), frames.end());
	arguments.push_back(apng);
	CommandResult result = RunTranskit(arguments);
	ASSERT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(PillowApng("same", apng, frames).out, "same\n");
	// Plays: the first and two again.
	EXPECT_EQ(PillowApng("info", apng).out, "4 3 150 150 150 150\n");
	std::vector<std::vector<uint32>> rects = FrameRects(ReadFileBytes(apng));
	ASSERT_EQ(rects.size(), 4u);
	EXPECT_EQ(rects[0], (std::vector<uint32>{32, 20, 0, 0}));
	for (size_t i = 1; i < rects.size(); i++) {
		SCOPED_TRACE(i);
		// The old square's place and the new one: 9 x 6 at most.
		EXPECT_LE(rects[i][0] * rects[i][1], 9u * 6u);
		EXPECT_EQ(rects[i][3], 6u);
	}
}

TEST_F(ApngEncode, PngAndApngWrittenAgainKeepTheirPictures)
{
	// An APNG of partly transparent pixels, written again (a setting asks
	// for it), and a still PNG as a one-frame APNG.
	ApngTestImage image;
	image.width = 5;
	image.height = 3;
	std::vector<uint32> first(15, 0x336699FF);
	first[4] = 0x33669940;
	image.frames.push_back({.width = 5, .height = 3, .rows = RgbaRows(first)});
	// Partial alpha is copied, and "over" paints opaque pixels only: Pillow
	// blends the alpha of the canvas too, and so is no judge of more.
	image.frames.push_back({.width = 2,
		.height = 2,
		.left = 1,
		.top = 1,
		.delayNumerator = 30,
		.dispose = 1,
		.rows = RgbaRows({0xFF000080, 0, 0x00FF00FF, 0xFFFFFF10})});
	image.frames.push_back({.width = 2,
		.height = 1,
		.left = 3,
		.top = 2,
		.delayNumerator = 20,
		.blend = 1,
		.rows = RgbaRows({0x000000FF, 0})});
	std::string original = fDir + "/original.png";
	WriteFileBytes(original, ApngBytes(ApngChunks(image)));
	std::string again = fDir + "/again.png";
	CommandResult result
		= RunTranskit({"translate", "--to", "apng", "--set", "compression=9", original, again});
	ASSERT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(PillowApng("same", again, {original}).out, "same\n");
	EXPECT_EQ(PillowApng("info", again).out, PillowApng("info", original).out);

	std::string still = fDir + "/still.png";
	ASSERT_EQ(RunTranskit({"translate", "--to", "apng", SourcePath("samples/sunset.png"), still})
				  .exitCode,
		0);
	EXPECT_EQ(PillowApng("same", still, {SourcePath("samples/sunset.png")}).out, "same\n");
	EXPECT_EQ(FrameRects(ReadFileBytes(still)).size(), 1u);

	// Asked for a PNG, an APNG is the PNG it is.
	std::string copy = fDir + "/copy.png";
	ASSERT_EQ(RunTranskit({"translate", "--to", "png", original, copy}).exitCode, 0);
	EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(original));
}

TEST_F(ApngEncode, ConvertNamesApngOutputAsPng)
{
	std::string in = fDir + "/in";
	ASSERT_EQ(mkdir(in.c_str(), 0700), 0);
	WriteFileBytes(in + "/anim.gif", ReadFileBytes(SourcePath("samples/animated.gif")));
	// A still image that no add-on reads as an animation is one frame.
	WriteFileBytes(in + "/icon.xpm", ReadFileBytes(SourcePath("samples/xpm-transparency.xpm")));
	CommandResult result = RunTranskit({"convert", "--to", "apng", "-o", fDir + "/out", in});
	ASSERT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(PillowApng("looks", fDir + "/out/anim.png", {in + "/anim.gif"}).out, "same\n");
	std::string still = fDir + "/icon.png";
	ASSERT_EQ(RunTranskit({"translate", "--to", "png", in + "/icon.xpm", still}).exitCode, 0);
	EXPECT_EQ(PillowApng("same", fDir + "/out/icon.png", {still}).out, "same\n");
	EXPECT_EQ(FrameRects(ReadFileBytes(fDir + "/out/icon.png")).size(), 1u);
}

TEST_F(ApngEncode, LimitsAndBadStreamsWriteNothing)
{
	LoadedAddOn bramble("Bramble");
	ASSERT_TRUE(bramble.IsLoaded());
	Picture picture{4, 3, std::vector<uint8>(48, 0x80)};
	const std::vector<uint8> kmed = KmedOf(4, 3, {picture, picture, picture}, {5, 10, 15});
	struct Case {
		const char* name;
		std::vector<uint8> input;
		const char* limit;
		int64 value;
		status_t status;
	};
	std::vector<uint8> none = KmedOf(4, 3, {}, {});
	std::vector<uint8> cut(kmed.begin(), kmed.end() - 7);
	const Case cases[] = {
		{"frames over the limit", kmed, B_TRANSLATION_MAX_FRAMES, 2, B_LIMIT_REACHED},
		{"screen over the limit", kmed, B_TRANSLATION_MAX_PIXELS, 11, B_LIMIT_REACHED},
		{"within the limits", kmed, B_TRANSLATION_MAX_FRAMES, 3, B_OK},
		{"no frames", none, nullptr, 0, B_BAD_VALUE},
		{"cut short", cut, nullptr, 0, B_ILLEGAL_DATA},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		BMessage settings;
		if (c.limit != nullptr)
			settings.AddInt64(c.limit, c.value);
		Translated out = TranslateWith(bramble, c.input, kKmed, kApng, &settings);
		EXPECT_EQ(out.status, c.status);
		const char* exceeded = nullptr;
		bool named = settings.FindString(B_TRANSLATION_LIMIT_EXCEEDED, &exceeded) == B_OK;
		EXPECT_EQ(named, c.status == B_LIMIT_REACHED);
		if (named) {
			EXPECT_STREQ(exceeded, c.limit);
		}
		EXPECT_EQ(out.bytes.empty(), c.status != B_OK);
	}
}
