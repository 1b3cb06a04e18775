// The GIF decoders as a host meets them: through the built add-on, and
// through transkit with its PNG output read back by libpng.
#include <bit>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include "DataIO.h"
#include "FramePngs.h"
#include "GifBytes.h"
#include "KmedReader.h"
#include "TestFiles.h"
#include "TranslatorFormats.h"

namespace {

bool FileExists(const std::string& path)
{
	struct stat info;
	// True for whatever exists at the path, directories included; a failing stat of any kind
	// counts as absent.
	return stat(path.c_str(), &info) == 0;
}

const std::vector<Rgb> kMap = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {10, 20, 30}};

// A 3 x 2 screen: a covering image, then a transparent 2 x 1 frame at (1, 1).
std::vector<uint8> TwoFrames()
{
	GifBytes gif;
	// The delays 25 and 50 give the frame times 25 and 75. Painted together, the rows are 0 1 2
	// and 2 1 1: index 3 leaves the blue at (1, 1), and index 1 covers the red at (2, 1). The
	// tests below rely on these values and on the trailer being the last byte.
	gif.Screen(3, 2, kMap)
		.Control(0x00, 25, 0)
		.Image(0, 0, 3, 2, {0, 1, 2, 2, 1, 0})
		.Control(0x01, 50, 3)
		.Image(1, 1, 2, 1, {3, 1})
		.Trailer();
	return gif.Bytes();
}

// Rows run top to bottom without padding, 4 bytes per pixel. Width and height stay 0 if the PNG
// could not be opened.
struct Rgba {
	std::vector<uint8> pixels;  // red, green, blue, alpha
	uint32 width = 0;
	uint32 height = 0;
};

// Failures are recorded with ADD_FAILURE, because gtest's fatal assertions need a function
// returning void. The caller goes on with whatever came back, so it should assert the size before
// using the pixels.
Rgba ReadPng(const std::string& path)
{
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	Rgba result;
	if (!png_image_begin_read_from_file(&image, path.c_str())) {
		ADD_FAILURE() << "libpng cannot read " << path << ": " << image.message;
		return result;
	}
	// The format has to be set between the two libpng calls: beginning the read fills in the
	// file's own format, and PNG_IMAGE_SIZE depends on the one chosen here. libpng then converts
	// the pixels to 8-bit RGBA whatever the file holds.
	image.format = PNG_FORMAT_RGBA;
	result.width = image.width;
	result.height = image.height;
	result.pixels.resize(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr))
		ADD_FAILURE() << "libpng cannot decode " << path << ": " << image.message;
	png_image_free(&image);
	return result;
}

std::string WriteTemp(const std::string& dir, const std::string& name,
	const std::vector<uint8>& bytes)
{
	std::string path = dir + "/" + name;
	WriteFileBytes(path, bytes);
	return path;
}

TEST(HostGif, AddOnIdentifiesAndTranslates)
{
	LoadedAddOn wicket("Wicket");
	ASSERT_TRUE(wicket.IsLoaded());
	std::vector<uint8> file = TwoFrames();
	for (uint32 outType : {FourCC("bits"), FourCC("kmed")}) {
		// The cast picks BMemoryIO's read-only constructor; a plain data() of this non-const
		// vector would select the writable one.
		BMemoryIO source(static_cast<const void*>(file.data()), file.size());
		translator_info info{};
		ASSERT_EQ(wicket.Identify(&source, nullptr, nullptr, &info, outType), B_OK);
		EXPECT_EQ(info.type, FourCC("GIF "));
		EXPECT_EQ(info.group, outType);
		// Translate gets the same stream object, so it is put back to the start after Identify has
		// read from it.
		source.Seek(0, SEEK_SET);
		BMallocIO destination;
		ASSERT_EQ(wicket.Translate(&source, &info, nullptr, outType, &destination), B_OK);
		// Points into destination's own buffer, so it is good only within this pass of the loop.
		const uint8* out = static_cast<const uint8*>(destination.Buffer());
		if (outType == FourCC("bits")) {
			ASSERT_EQ(destination.BufferLength(), 32u + 24u);
			// Row 1: index 2 (green), 3 left transparent on a later frame
			// (so index 1, blue, stays), 1 (blue).
			EXPECT_EQ(std::vector<uint8>(out + 44, out + 56),
				(std::vector<uint8>{0, 255, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
		} else {
			// Each frame brings 12 + 32 bytes and its own pixels: 3 * 2 * 4 = 24 for the first, 2
			// * 1 * 4 = 8 for the second. Byte 44 is the low byte of the little-endian frame
			// count.
			ASSERT_EQ(destination.BufferLength(), 48u + (12 + 32 + 24) + (12 + 32 + 8));
			EXPECT_EQ(out[44], 2);
		}
	}
}

TEST(HostGif, TranslateToBitsAndKmedFiles)
{
	std::string dir = MakeTempDir("host-gif");
	std::string in = WriteTemp(dir, "two.gif", TwoFrames());
	CommandResult bits = RunTranskit({"translate", "--to", "bits", in, dir + "/two.bits"});
	ASSERT_EQ(bits.exitCode, 0) << bits.err;
	// A 32-byte header and 3 * 2 * 4 = 24 bytes of pixels: one canvas, though the GIF has two
	// frames.
	EXPECT_EQ(ReadFileBytes(dir + "/two.bits").size(), 56u);
	CommandResult kmed = RunTranskit({"translate", "--to", "kmed", in, dir + "/two.kmed"});
	ASSERT_EQ(kmed.exitCode, 0) << kmed.err;
	std::vector<uint8> stream = ReadFileBytes(dir + "/two.kmed");
	KmedStream parsed;
	std::string error;
	ASSERT_TRUE(ReadKmedStream(stream.data(), stream.size(), &parsed, &error)) << error;
	ASSERT_EQ(parsed.frames.size(), 2u);
	// Times add up, so the second frame's delay of 50 is reported as 25 + 50 = 75.
	EXPECT_EQ(parsed.frames[1].time, 75u);
}

TEST(HostGif, PngOfTheBitmapReadsBackWithLibpng)
{
	std::string dir = MakeTempDir("host-png");
	std::string in = WriteTemp(dir, "two.gif", TwoFrames());
	CommandResult result = RunTranskit({"translate", "--to", "png", in, dir + "/two.png"});
	ASSERT_EQ(result.exitCode, 0) << result.err;
	Rgba png = ReadPng(dir + "/two.png");
	ASSERT_EQ(png.width, 3u);
	ASSERT_EQ(png.height, 2u);
	// Red, blue, green over green, blue, blue. The two blues at the end come from the transparent
	// pixel that kept the first image's blue and from the one painted over red. Components are red
	// first here, the reverse of the bitmap stream.
	EXPECT_EQ(png.pixels,
		(std::vector<uint8>{255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0,
			255, 255, 0, 0, 255, 255}));
}

TEST(HostGif, PngPerFrameViaKmed)
{
	std::string dir = MakeTempDir("host-kmed-png");
	std::string in = WriteTemp(dir, "two.gif", TwoFrames());
	// With --via kmed the given path is only a pattern: each frame gets its own PNG, with its
	// number put before the extension. The frames are not painted together, so the second stays 2
	// x 1 at its offset (1, 1).
	CommandResult result
		= RunTranskit({"translate", "--to", "png", "--via", "kmed", in, dir + "/frame.png"});
	ASSERT_EQ(result.exitCode, 0) << result.err;
	EXPECT_NE(
		result.out.find("frame 1: 3 x 2 at (0, 0), time 25 (0.25 s): " + dir + "/frame-0001.png"),
		std::string::npos)
		<< result.out;
	EXPECT_NE(
		result.out.find("frame 2: 2 x 1 at (1, 1), time 75 (0.75 s): " + dir + "/frame-0002.png"),
		std::string::npos)
		<< result.out;
	Rgba second = ReadPng(dir + "/frame-0002.png");
	ASSERT_EQ(second.width, 2u);
	ASSERT_EQ(second.height, 1u);
	// A later frame's transparent pixel is 0, 0, 0, 0; then blue.
	EXPECT_EQ(second.pixels, (std::vector<uint8>{0, 0, 0, 0, 0, 0, 255, 255}));
}

TEST(HostGif, RefusalsAreClear)
{
	std::string dir = MakeTempDir("host-refuse");
	GifBytes empty;
	empty.Screen(0, 0, kMap).Trailer();
	std::string emptyGif = WriteTemp(dir, "empty.gif", empty.Bytes());
	// PNG cannot hold an empty image: the PNG add-on refuses the 0 x 0
	// bitmap, and no file appears.
	CommandResult result = RunTranskit({"translate", "--to", "png", emptyGif, dir + "/e.png"});
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.err.find("B_ILLEGAL_DATA"), std::string::npos) << result.err;
	EXPECT_FALSE(FileExists(dir + "/e.png"));

	// A bitmap in a colour space that no add-on writes as PNG.
	std::vector<uint8> cmap8 = {0x62, 0x69, 0x74, 0x73, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1, 7};
	// The stream describes one pixel: all bounds 0, rowBytes 1, colour space 4, dataSize 1, then
	// the single byte 7. It is well formed, so the refusal is about the colour space alone, and
	// the message has to name the input file.
	std::string bits = WriteTemp(dir, "cmap8.bits", cmap8);
	result = RunTranskit({"translate", "--from", "bits", "--to", "png", bits, dir + "/c.png"});
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.err.find(bits + ": "), std::string::npos) << result.err;
	EXPECT_NE(result.err.find("B_NO_TRANSLATOR"), std::string::npos) << result.err;
	EXPECT_FALSE(FileExists(dir + "/c.png"));

	// These two are refused for their arguments, a "-" destination for per-frame files and --via
	// without PNG output. They exit with 2, while a translation that fails exits with 1.
	result = RunTranskit({"translate", "--to", "png", "--via", "kmed", emptyGif, "-"});
	EXPECT_EQ(result.exitCode, 2);
	result = RunTranskit({"translate", "--to", "kmed", "--via", "kmed", emptyGif, dir + "/x"});
	EXPECT_EQ(result.exitCode, 2);
	EXPECT_NE(result.err.find("--via needs --to png"), std::string::npos);
}

TEST(HostGif, DebugSwitchNamesTheReadFailure)
{
	std::string dir = MakeTempDir("host-debug");
	std::vector<uint8> cut = TwoFrames();
	// Drops only the trailer, so both images are intact and the read failure comes at the very
	// end.
	cut.resize(cut.size() - 1);
	std::string in = WriteTemp(dir, "cut.gif", cut);
	CommandResult result
		= RunTranskit({"translate", "--to", "bits", in, dir + "/cut.bits"}, "", {"GIF_DEBUG=1"});
	EXPECT_EQ(result.exitCode, 1);
	// The message starts on a new line of its own, so the search includes the line breaks on both
	// sides. The usual B_ILLEGAL_DATA report must still appear beside it.
	EXPECT_NE(result.err.find("\nGIF-LIB error: Failed to Read from given file.\n"),
		std::string::npos)
		<< result.err;
	EXPECT_NE(result.err.find("B_ILLEGAL_DATA"), std::string::npos);
	EXPECT_TRUE(ReadFileBytes(dir + "/cut.bits").empty());
}

TEST(HostGif, FramePngPaths)
{
	// The number is padded to four digits but never shortened, so 12345 keeps all five. A path
	// without an extension gets .png.
	EXPECT_EQ(FramePngPath("out/anim.png", 3), "out/anim-0003.png");
	EXPECT_EQ(FramePngPath("anim", 12345), "anim-12345.png");
}

TEST(HostGif, BitmapStreamsThePngWriterRefuses)
{
	// Builds the 32-byte header alone: the magic and seven big-endian words, with left and top
	// fixed at 0. Pixels have to be appended by the caller, as is done for the good stream.
	auto header
		= [](float right, float bottom, uint32 rowBytes, uint32 colorSpace, uint32 dataSize) {
			  std::vector<uint8> bytes = {0x62, 0x69, 0x74, 0x73};
			  auto word = [&](uint32 value) {
				  for (int shift = 24; shift >= 0; shift -= 8)
					  bytes.push_back(uint8(value >> shift));
			  };
			  word(0);
			  word(0);
			  // The float's bit pattern is stored, not its value converted to an integer: 1.0
			  // becomes 3F 80 00 00.
			  word(std::bit_cast<uint32>(right));
			  word(std::bit_cast<uint32>(bottom));
			  word(rowBytes);
			  word(colorSpace);
			  word(dataSize);
			  return bytes;
		  };
	// The message is a fragment that must occur in the error text, so each stream has to be
	// refused for its own reason and not merely fail.
	struct Case {
		const char* name;
		std::vector<uint8> bytes;
		const char* message;
	};
	// Two pixels in one row: 2 * 4 = 8 bytes for the row and for the data. The resize adds them as
	// zeros, which makes 40 bytes in all.
	std::vector<uint8> good = header(1, 0, 8, 0x2008, 8);
	good.resize(good.size() + 8);
	std::vector<uint8> wrongMagic = good;
	wrongMagic[0] = 'B';
	// Most headers here have no pixels behind them, yet only the last case may report that, so the
	// header checks must come before the length check. Right -2 means a width of -1, and 7 bytes
	// per row fall short of the 2 * 4 needed.
	const Case cases[] = {
		{"short header", std::vector<uint8>(good.begin(), good.begin() + 20), "shorter"},
		{"magic", wrongMagic, "no 'bits' magic"},
		{"colour space", header(1, 0, 8, 0x0004, 8), "colour space 0x0004"},
		{"reversed bounds", header(-2, 0, 8, 0x2008, 8), "no pixels"},
		{"fractional bounds", header(1.5f, 0, 12, 0x2008, 12), "not whole"},
		{"rowBytes too small", header(1, 0, 7, 0x2008, 8), "smaller than its bounds"},
		{"pixels missing", header(1, 0, 8, 0x2008, 8), "ends before its pixel data"},
	};
	for (const Case& testCase : cases) {
		SCOPED_TRACE(testCase.name);
		BitsImage image;
		size_t consumed = 0;
		std::string error;
		EXPECT_FALSE(
			ReadBitsImage(testCase.bytes.data(), testCase.bytes.size(), &image, &consumed, &error));
		EXPECT_NE(error.find(testCase.message), std::string::npos) << error;
	}
	BitsImage image;
	size_t consumed = 0;
	std::string error;
	EXPECT_TRUE(ReadBitsImage(good.data(), good.size(), &image, &consumed, &error)) << error;
	// The reader reports how far it got: 32 header bytes plus 8 pixel bytes.
	EXPECT_EQ(consumed, 40u);
}

}  // namespace
