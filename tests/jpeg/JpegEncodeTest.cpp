// bits to JPEG through transkit: the same bytes as cjpeg makes of the same
// pixels with the same options, alpha composed onto the background colour
// with a note, and settings out of range refused before anything is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "JpegTestSupport.h"
#include "TestFiles.h"

namespace {

// Neither side is a multiple of 8 or 16 (157 = 9 x 16 + 13, 99 = 6 x 16 + 3), so the blocks padded
// at the right and bottom edges are compared too.
constexpr uint32 kWidth = 157;
constexpr uint32 kHeight = 99;

// Both encoders start from the same fRgb: Ours wraps it as a bitmap for transkit, Cjpeg as a PPM,
// and the tests compare the two files byte for byte.
class JpegEncode : public testing::Test {
protected:
	void SetUp() override
	{
		fDir = MakeTempDir("jpeg-encode");
		ASSERT_FALSE(fDir.empty());
		fRgb = MakePhotoRgb(kWidth, kHeight);
	}

	// The RGBA samples of fRgb with alpha from alphaOf(x, y).
	template<typename Alpha>
	std::vector<uint8> Rgba(Alpha alphaOf) const
	{
		std::vector<uint8> rgba;
		for (uint32 y = 0; y < kHeight; y++) {
			for (uint32 x = 0; x < kWidth; x++) {
				// Three samples a pixel in rows without padding: x = 2, y = 1 starts at (157 + 2)
				// x 3 = 477.
				const uint8* p = &fRgb[(size_t(y) * kWidth + x) * 3];
				rgba.insert(rgba.end(), {p[0], p[1], p[2], alphaOf(x, y)});
			}
		}
		return rgba;
	}

	// What cjpeg with options makes of rgb.
	std::vector<uint8> Cjpeg(const std::vector<uint8>& rgb, const std::string& options)
	{
		std::string ppm = fDir + "/in.ppm";
		std::string jpeg = fDir + "/cjpeg.jpg";
		WriteFileBytes(ppm, MakePpm(kWidth, kHeight, rgb));
		// EXPECT, as gtest's ASSERT macros return without a value and so cannot stand in a
		// function that returns one.
		EXPECT_TRUE(RunCommand("cjpeg " + options + " " + Quoted(ppm) + " > " + Quoted(jpeg)));
		return ReadFileBytes(jpeg);
	}

	// transkit's JPEG of the bitmap of rgba with settings.
	std::vector<uint8> Ours(const std::vector<uint8>& rgba,
		const std::vector<std::string>& settings, CommandResult* result = nullptr)
	{
		std::string bits = fDir + "/in.bits";
		std::string jpeg = fDir + "/out.jpg";
		// Runs within a test share out.jpg; without this a run that writes nothing would hand back
		// the JPEG of the run before it.
		unlink(jpeg.c_str());
		WriteFileBytes(bits, MakeBitmapOfRgba(kWidth, kHeight, rgba));
		std::vector<std::string> arguments = {"translate", "--to", "jpeg"};
		for (const std::string& setting : settings)
			arguments.insert(arguments.end(), {"--set", setting});
		arguments.insert(arguments.end(), {bits, jpeg});
		CommandResult run = RunTranskit(arguments);
		if (result != nullptr)
			*result = run;
		return ReadFileBytes(jpeg);
	}

	std::string fDir;
	std::vector<uint8> fRgb;
};

}  // namespace

TEST_F(JpegEncode, BytesEqualCjpegWithTheSameOptions)
{
	struct Case {
		std::vector<std::string> settings;
		const char* cjpeg;
	};
	// The first case sets nothing, so it pins the defaults: quality 90 and cjpeg's own default
	// subsampling.
	const Case cases[] = {
		{{}, "-quality 90"},
		{{"quality=50", "progressive=true"}, "-quality 50 -progressive"},
		{{"subsampling=4:4:4"}, "-quality 90 -sample 1x1"},
		{{"quality=100", "subsampling=4:4:4", "progressive=on"},
			"-quality 100 -sample 1x1 -progressive"},
		{{"quality=1"}, "-quality 1"},
	};
	std::vector<uint8> opaque = Rgba([](uint32, uint32) { return uint8(255); });
	for (const Case& c : cases) {
		SCOPED_TRACE(c.cjpeg);
		CommandResult result;
		std::vector<uint8> ours = Ours(opaque, c.settings, &result);
		EXPECT_EQ(result.exitCode, 0) << result.err;
		EXPECT_EQ(result.err, "");
		ASSERT_FALSE(ours.empty());
		EXPECT_TRUE(ours == Cjpeg(fRgb, c.cjpeg));
	}
}

TEST_F(JpegEncode, AlphaIsComposedOntoTheBackgroundWithANote)
{
	// Alpha from 0 to 255 across the picture.
	std::vector<uint8> rgba = Rgba([](uint32 x, uint32) { return uint8(x * 255 / (kWidth - 1)); });
	struct Case {
		std::vector<std::string> settings;
		uint8 background[3];
		const char* note;
	};
	const Case cases[] = {
		{{}, {255, 255, 255}, "transparent pixels composed onto 255,255,255"},
		{{"background=10,20,30"}, {10, 20, 30}, "transparent pixels composed onto 10,20,30"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.note);
		// Over: colour x alpha + background x (1 - alpha), rounded.
		std::vector<uint8> composed(fRgb.size());
		for (size_t i = 0; i < fRgb.size(); i++) {
			// i counts RGB samples, rgba has four a pixel: i = 7 is the green of pixel 2, whose
			// alpha is at 2 x 4 + 3 = 11.
			uint32 a = rgba[i / 3 * 4 + 3];
			// Adding 127 rounds to nearest: colour 100, alpha 127 on 255 gives 12700 + 32640 =
			// 45340, and (45340 + 127) / 255 = 178, where plain division gives 177. A different
			// rounding in the add-on could change the JPEG's bytes.
			composed[i] = uint8((fRgb[i] * a + c.background[i % 3] * (255 - a) + 127) / 255);
		}
		CommandResult result;
		std::vector<uint8> ours = Ours(rgba, c.settings, &result);
		EXPECT_EQ(result.exitCode, 0) << result.err;
		EXPECT_NE(result.err.find(c.note), std::string::npos) << result.err;
		EXPECT_TRUE(ours == Cjpeg(composed, "-quality 90"));
	}
}

TEST_F(JpegEncode, SettingsOutOfRangeWriteNothing)
{
	std::vector<uint8> opaque = Rgba([](uint32, uint32) { return uint8(255); });
	for (const char* setting : {"quality=0", "quality=101", "subsampling=4:1:1", "progressive=2"}) {
		SCOPED_TRACE(setting);
		CommandResult result;
		std::vector<uint8> ours = Ours(opaque, {setting}, &result);
		// Status 2 sets a refused setting apart from the status 1 that a failed translation gives.
		EXPECT_EQ(result.exitCode, 2) << result.err;
		EXPECT_NE(result.err.find("--set"), std::string::npos) << result.err;
		EXPECT_TRUE(ours.empty());
		struct stat info;
		// An empty result could also come from an empty file, so the path itself must be absent.
		EXPECT_NE(stat((fDir + "/out.jpg").c_str(), &info), 0);
	}
}
