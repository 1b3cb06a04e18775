// Animated PNG read by the PNG add-on through transkit: every dispose and
// blend, a default image that is no frame, a palette, files apngasm
// assembles; each frame as Pillow composes it, the default image as libpng
// reads it, and what identify tells.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "AnimSupport.h"
#include "ApngTestSupport.h"
#include "PngTestSupport.h"
#include "TestFiles.h"

namespace {

class ApngDecode : public testing::Test {
protected:
	void SetUp() override
	{
		fDir = MakeTempDir("apng-decode");
		ASSERT_FALSE(fDir.empty());
	}

	// The composed frames transkit writes of apng, as PNG files.
	std::vector<std::string> Frames(const std::string& apng, const std::string& name)
	{
		std::string out = fDir + "/" + name + ".png";
		CommandResult result
			= RunTranskit({"translate", "--to", "png", "--via", "kmed", "--compose", apng, out});
		EXPECT_EQ(result.exitCode, 0) << result.err;
		std::vector<std::string> frames;
		for (int i = 1;; i++) {
			char suffix[16];
			snprintf(suffix, sizeof(suffix), "-%04d.png", i);
			std::string path = fDir + "/" + name + suffix;
			struct stat info;
			if (stat(path.c_str(), &info) != 0)
				break;
			frames.push_back(path);
		}
		return frames;
	}

	std::string fDir;
};

ApngTestImage Canvas(uint32 width, uint32 height)
{
	ApngTestImage image;
	image.width = width;
	image.height = height;
	return image;
}

// An 8 x 6 canvas whose frames use every dispose and blend: the frame that
// clears its rectangle, the one that brings the canvas back, "over" with
// transparent and opaque pixels, partly transparent pixels copied.
ApngTestImage EveryOperation()
{
	ApngTestImage image = Canvas(8, 6);
	std::vector<uint32> first;
	for (uint32 y = 0; y < 6; y++) {
		for (uint32 x = 0; x < 8; x++)
			first.push_back((x * 30) << 24 | (y * 40) << 16 | 0x8000 | (x == 7 ? 0x00 : 0xFF));
	}
	image.frames.push_back({.width = 8,
		.height = 6,
		.delayNumerator = 1,
		.delayDenominator = 10,
		.rows = RgbaRows(first)});
	std::vector<uint32> over(12, 0x00000000);
	over[1] = 0xFF0000FF;
	over[6] = 0x00FF00FF;
	over[11] = 0x0000FFFF;
	image.frames.push_back({.width = 4,
		.height = 3,
		.left = 2,
		.top = 1,
		.delayNumerator = 25,
		.delayDenominator = 1000,
		.dispose = 1,
		.blend = 1,
		.rows = RgbaRows(over)});
	std::vector<uint32> source = {0x11223380, 0x44556600, 0x778899FF, 0xAABBCC40, 0xDDEEFF20,
		0x10203030, 0x405060FF, 0x708090FF, 0xA0B0C0FF};
	image.frames.push_back({.width = 3,
		.height = 3,
		.delayNumerator = 3,
		.delayDenominator = 0,
		.dispose = 2,
		.rows = RgbaRows(source)});
	std::vector<uint32> corner(9, 0xFFFFFFFF);
	corner[4] = 0;
	image.frames.push_back({.width = 3,
		.height = 3,
		.left = 5,
		.top = 3,
		.delayNumerator = 7,
		.blend = 1,
		.rows = RgbaRows(corner)});
	image.frames.push_back({.width = 1,
		.height = 1,
		.left = 7,
		.top = 5,
		.delayNumerator = 0,
		.rows = RgbaRows({0x123456FF})});
	return image;
}

// A 2-bit palette with tRNS, its default image no frame.
ApngTestImage PaletteWithHiddenDefault()
{
	ApngTestImage image = Canvas(6, 4);
	image.colorType = 3;
	image.depth = 2;
	image.plays = 3;
	image.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 250};
	image.transparency = {0, 128};
	// 6 pixels of 2 bits: two bytes a row.
	image.hiddenDefault = std::vector<uint8>(8, 0xE4);
	image.frames.push_back({.width = 6, .height = 4, .rows = std::vector<uint8>(8, 0xFF)});
	// "Over" with entries of alpha 0 and 255 only: Pillow blends a
	// palette's indices, not its colours, for the alpha between.
	image.frames.push_back({.width = 4,
		.height = 2,
		.left = 1,
		.top = 1,
		.dispose = 2,
		.blend = 1,
		.rows = {0x0B, 0x3B}});
	image.frames.push_back(
		{.width = 2, .height = 1, .left = 4, .top = 3, .dispose = 1, .rows = {0x60}});
	return image;
}

}  // namespace

TEST_F(ApngDecode, FramesAreThePicturesPillowComposes)
{
	struct Case {
		const char* name;
		ApngTestImage image;
		const char* pillowInfo;
	};
	const Case cases[] = {
		{"every-operation", EveryOperation(), "5 0 100 25 30 70 0\n"},
		{"palette", PaletteWithHiddenDefault(), "3 3 100 100 100\n"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string apng = fDir + "/" + c.name + ".apng";
		WriteFileBytes(apng, ApngBytes(ApngChunks(c.image)));
		CommandResult info = PillowApng("info", apng);
		ASSERT_EQ(info.out, c.pillowInfo);
		std::vector<std::string> frames = Frames(apng, c.name);
		ASSERT_EQ(frames.size(), c.image.frames.size());
		CommandResult same = PillowApng("same", apng, frames);
		EXPECT_EQ(same.out, "same\n");

		// Without animation, the image is the default image as libpng reads
		// it: a still decoder skips the animation's chunks.
		std::string bits = fDir + "/" + c.name + ".bits";
		ASSERT_EQ(RunTranskit({"translate", "--to", "bits", apng, bits}).exitCode, 0);
		PngRead still = ReadPngWithLibpng(ReadFileBytes(apng));
		ASSERT_TRUE(still.ok);
		EXPECT_EQ(ReadFileBytes(bits), BitmapOfBgra(still.width, still.height, still.bgra));
	}
}

TEST_F(ApngDecode, ApngasmFilesGiveBackTheirFrames)
{
	// A square moving over a gradient and a transparent hole, as apngasm
	// assembles it with its own choice of rectangles, disposal and blending.
	std::vector<std::string> inputs;
	for (uint32 i = 0; i < 6; i++) {
		PngPicture picture{};
		picture.width = 20;
		picture.height = 14;
		picture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
		picture.depth = 8;
		for (uint32 y = 0; y < 14; y++) {
			for (uint32 x = 0; x < 20; x++) {
				bool square = x >= i * 2 && x < i * 2 + 6 && y >= 3 && y < 9;
				bool hole = x >= 14 && y >= 10 && i % 2 == 0;
				picture.samples.insert(picture.samples.end(),
					{uint8(square ? 200 : x * 12), uint8(square ? 30 : y * 18), uint8(i * 40),
						uint8(hole ? 0 : 255)});
			}
		}
		inputs.push_back(fDir + "/in" + std::to_string(i) + ".png");
		WriteFileBytes(inputs.back(), WritePngWithLibpng(picture));
	}
	std::string apng = fDir + "/apngasm.png";
	std::string command = "apngasm '" + apng + "'";
	for (const std::string& input : inputs)
		command += " '" + input + "'";
	CommandResult made = RunShell(command + " 3 25 >/dev/null 2>&1");
	ASSERT_EQ(made.exitCode, 0) << "apngasm is needed (tools/packages.txt)";

	std::vector<std::string> frames = Frames(apng, "apngasm-frames");
	ASSERT_EQ(frames.size(), inputs.size());
	EXPECT_EQ(PillowApng("same", apng, frames).out, "same\n");
	// The pictures put in, but for the colour of transparent pixels, which
	// apngasm does not keep.
	for (size_t i = 0; i < frames.size(); i++) {
		SCOPED_TRACE(i);
		PngRead got = ReadPngWithLibpng(ReadFileBytes(frames[i]));
		PngRead want = ReadPngWithLibpng(ReadFileBytes(inputs[i]));
		ASSERT_TRUE(got.ok && want.ok);
		ASSERT_EQ(got.bgra.size(), want.bgra.size());
		for (size_t at = 0; at < got.bgra.size(); at += 4) {
			if (want.bgra[at + 3] == 0)
				ASSERT_EQ(got.bgra[at + 3], 0) << at / 4;
			else
				ASSERT_EQ(memcmp(&got.bgra[at], &want.bgra[at], 4), 0) << at / 4;
		}
	}
	CommandResult identify = RunTranskit({"identify", "--json", apng});
	EXPECT_NE(identify.out.find("\"type\":\"APNG\""), std::string::npos) << identify.out;
	EXPECT_NE(identify.out.find("\"frames\":6"), std::string::npos) << identify.out;
	EXPECT_NE(identify.out.find("\"loop\":0"), std::string::npos) << identify.out;
	EXPECT_NE(identify.out.find("\"duration_ms\":720"), std::string::npos) << identify.out;
}

TEST_F(ApngDecode, IdentifyTellsFramesLoopAndTime)
{
	struct Case {
		uint32 plays;
		const char* loop;  // the loop field, or none
	};
	const Case cases[] = {{0, "\"loop\":0"}, {1, nullptr}, {4, "\"loop\":3"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.plays);
		ApngTestImage image = EveryOperation();
		image.plays = c.plays;
		std::string apng = fDir + "/plays.png";
		WriteFileBytes(apng, ApngBytes(ApngChunks(image)));
		CommandResult identify = RunTranskit({"identify", "--json", apng});
		EXPECT_EQ(identify.exitCode, 0);
		EXPECT_NE(identify.out.find("\"type\":\"APNG\""), std::string::npos) << identify.out;
		EXPECT_NE(identify.out.find("\"frames\":5"), std::string::npos) << identify.out;
		EXPECT_NE(identify.out.find("\"duration_ms\":225"), std::string::npos) << identify.out;
		EXPECT_EQ(identify.out.find("\"loop\""),
			c.loop == nullptr ? std::string::npos : identify.out.find(c.loop))
			<< identify.out;
	}
	// A still PNG stays as it was told.
	CommandResult still = RunTranskit({"identify", SourcePath("tests/fixtures/png/git-logo.png")});
	EXPECT_NE(still.out.find("PNG image ('PNG ', group 'bits', image/png)"), std::string::npos)
		<< still.out;
	EXPECT_NE(still.out.find("1 frame,"), std::string::npos) << still.out;
}

TEST_F(ApngDecode, FrameListTellsThePlaysAfterTheFirst)
{
	// The frame list counts the plays after the first, as a GIF's loop
	// block does; a count beyond 32 bits signed stays the largest.
	struct Case {
		uint32 plays;
		const char* loop;
	};
	const Case cases[] = {{0, "{\"loop\": 0,"}, {1, "{\"loop\": null,"}, {3, "{\"loop\": 2,"},
		{0xFFFFFFFF, "{\"loop\": 2147483647,"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.plays);
		ApngTestImage image = EveryOperation();
		image.plays = c.plays;
		std::string apng = fDir + "/plays.apng";
		WriteFileBytes(apng, ApngBytes(ApngChunks(image)));
		ASSERT_EQ(Frames(apng, "list").size(), 5u);
		std::vector<uint8> list = ReadFileBytes(fDir + "/list.json");
		EXPECT_EQ(std::string(list.begin(), list.end()).rfind(c.loop, 0), 0u)
			<< std::string(list.begin(), list.end());
	}
}
