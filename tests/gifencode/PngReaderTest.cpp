// transkit's PNG input: PNG files of each kind decoded into bitmap streams.
#include <png.h>

#include <gtest/gtest.h>

#include "DataIO.h"
#include "GifEncodeSupport.h"
#include "PngReader.h"
#include "TestFiles.h"
#include "TestStream.h"

namespace {

// A PNG written by libpng from one row of 8-bit or 16-bit samples per image
// row, with an optional palette and tRNS chunk.
struct PngPicture {
	uint32 width;
	uint32 height;
	int colorType;
	int depth;
	bool interlaced;
	std::vector<uint8> samples;   // packed rows as libpng takes them
	std::vector<png_color> palette;
	// One alpha per palette entry, starting at entry 0; entries past its end stay opaque.
	std::vector<uint8> transparency;
};

// libpng's write callback: the io pointer is the vector that WritePng registers, and each call
// adds the next piece of the file to its end.
void Append(png_structp png, png_bytep data, size_t length)
{
	auto* bytes = static_cast<std::vector<uint8>*>(png_get_io_ptr(png));
	bytes->insert(bytes->end(), data, data + length);
}

// Gives the whole file in memory, or an empty vector when libpng reports an error, which
// EveryColourType checks before decoding.
std::vector<uint8> WritePng(const PngPicture& picture)
{
	std::vector<uint8> bytes;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// With no error handler of its own, libpng jumps back here on an error, so this must be set
	// before the first call that can fail.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return {};
	}
	png_set_write_fn(png, &bytes, Append, nullptr);
	png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.colorType,
		picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	if (!picture.palette.empty())
		png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
	if (!picture.transparency.empty()) {
		png_set_tRNS(png, info, picture.transparency.data(), int(picture.transparency.size()),
			nullptr);
	}
	png_write_info(png, info);
	// Rows share the samples evenly: the 3 by 2 picture of 16-bit grey and alpha has 24 bytes, so
	// 12 a row, which is 3 pixels of 2 channels of 2 bytes. The height must not be 0.
	size_t rowBytes = picture.samples.size() / picture.height;
	std::vector<png_bytep> rows;
	for (uint32 y = 0; y < picture.height; y++)
		rows.push_back(const_cast<png_bytep>(picture.samples.data() + y * rowBytes));
	// Takes whole rows even for an interlaced picture; libpng makes the Adam7 passes from them
	// itself.
	png_write_image(png, rows.data());
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return bytes;
}

// Runs the reader under test and copies out its entire stream, header included. A null stream
// gives an empty vector, with the reason left in error.
std::vector<uint8> Decode(const std::vector<uint8>& png, std::string* error)
{
	TestStream stream(png);
	std::unique_ptr<BPositionIO> bits = ReadPngAsBitmap(&stream, error);
	if (!bits)
		return {};
	std::vector<uint8> bytes;
	uint8 buffer[4096];
	// Copy from the first byte, wherever the reader left the position; the loop then ends at the
	// first read that returns 0 or an error.
	bits->Seek(0, SEEK_SET);
	for (ssize_t got; (got = bits->Read(buffer, sizeof(buffer))) > 0;)
		bytes.insert(bytes.end(), buffer, buffer + got);
	return bytes;
}

TEST(PngReaderTest, RecognisesTheSignature)
{
	TestStream png(ReadFileBytes(SourcePath("samples/sunset.png")));
	// Start off the beginning, to show that the check looks at the start of the stream whatever
	// the position, and leaves it at 0.
	png.Seek(5, SEEK_SET);
	EXPECT_TRUE(IsPngStream(&png));
	EXPECT_EQ(png.Position(), 0);
	TestStream bits(ReadFileBytes(SourcePath("samples/sunset.bits")));
	EXPECT_FALSE(IsPngStream(&bits));
	// Seven of the signature's eight bytes: a stream too short to hold it all is no PNG.
	TestStream shortStream(std::vector<uint8>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A});
	EXPECT_FALSE(IsPngStream(&shortStream));
}

TEST(PngReaderTest, SampleDecodesToItsBitmap)
{
	std::string error;
	std::vector<uint8> bits = Decode(ReadFileBytes(SourcePath("samples/sunset.png")), &error);
	EXPECT_EQ(error, "");
	EXPECT_EQ(bits, ReadFileBytes(SourcePath("samples/sunset.bits")));
}

struct PngCase {
	const char* name;
	PngPicture picture;
	std::vector<Rgba> pixels;
};

TEST(PngReaderTest, EveryColourType)
{
	// Samples are scaled to 8 bits: 0x1B holds the two-bit greys 0, 1, 2 and 3, which times 85
	// give 0, 85, 170 and 255, and the 16-bit 0x8080 becomes 128. The palette picture has alphas
	// for entries 0 and 1 only, so its third pixel comes out opaque.
	const PngCase cases[] = {
		{"RGB is made opaque", {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}},
			{{1, 2, 3}, {4, 5, 6}}},
		{"grey and alpha, 16 bits, interlaced",
			{3, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 16, true,
				{0xFF, 0xFF, 0, 0, 0x80, 0x00, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF,
					0x10, 0x10, 0x80, 0x80, 0x20, 0x20, 0x40, 0x40, 0x30, 0x30, 0, 0},
				{}, {}},
			{{255, 255, 255, 0}, {128, 128, 128, 255}, {0, 0, 0, 255},
				{16, 16, 16, 128}, {32, 32, 32, 64}, {48, 48, 48, 0}}},
		{"palette with tRNS",
			{3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 2},
				{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}, {0, 128}},
			{{10, 20, 30, 0}, {40, 50, 60, 128}, {70, 80, 90, 255}}},
		{"two-bit grey", {4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {0x1B}, {}, {}},
			{{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
	};
	for (const PngCase& entry : cases) {
		SCOPED_TRACE(entry.name);
		std::vector<uint8> png = WritePng(entry.picture);
		ASSERT_FALSE(png.empty());
		std::string error;
		EXPECT_EQ(Decode(png, &error), MakeBits(entry.picture.width, entry.picture.height,
			entry.pixels));
		EXPECT_EQ(error, "");
	}
}

TEST(PngReaderTest, CutFilesFail)
{
	std::vector<uint8> png = ReadFileBytes(SourcePath("samples/sunset.png"));
	// The cuts fall right after the signature, inside the header chunk (which ends at byte 33),
	// early in the chunk after it, and before the end: the last 20 bytes are the 12-byte end chunk
	// and the 8 bytes in front of it.
	for (size_t size : {size_t(8), size_t(20), size_t(40), png.size() - 20}) {
		SCOPED_TRACE(size);
		std::vector<uint8> cut(png.begin(), png.begin() + long(size));
		std::string error;
		EXPECT_TRUE(Decode(cut, &error).empty());
		// Searching backwards from position 0 can only match there, so this tests the prefix.
		EXPECT_EQ(error.rfind("cannot read PNG: ", 0), 0u) << error;
	}
}

}  // namespace

namespace {

// Real PNG files from Debian packages (git's gitweb logos, fvwm icons, a
// libxslt documentation arrow): palette, 2-bit palette, grey, grey with alpha
// and RGBA.
const char* const kRealPngs[] = {"git-logo.png", "git-favicon.png", "fvwm-bg1.png",
	"fvwm-conf.png", "libxslt-up.png"};

// The same file through libpng's simplified reading interface.
std::vector<uint8> DecodeWithPngImage(const std::vector<uint8>& png, uint32* width,
	uint32* height)
{
	// Returns tightly packed pixels without a header. Width and height are set only on success; an
	// empty result means that libpng refused the file.
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
		return {};
	// The byte order of the bitmap stream, so the pixels compare directly with those behind its
	// header.
	image.format = PNG_FORMAT_BGRA;
	std::vector<uint8> pixels(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
		return {};
	*width = image.width;
	*height = image.height;
	return pixels;
}

TEST(PngReaderTest, RealFilesMatchLibpngsSimplifiedReader)
{
	for (const char* name : kRealPngs) {
		SCOPED_TRACE(name);
		std::vector<uint8> png = ReadFileBytes(SourcePath(std::string("tests/fixtures/png/")
			+ name));
		uint32 width = 0, height = 0;
		std::vector<uint8> expected = DecodeWithPngImage(png, &width, &height);
		// An empty reference would make the comparison below pass without comparing a pixel.
		ASSERT_FALSE(expected.empty());
		std::string error;
		std::vector<uint8> bits = Decode(png, &error);
		ASSERT_EQ(error, "");
		// Must stop the test on a mismatch: the comparison of the pixels below reads as many bytes
		// after the header as expected holds.
		ASSERT_EQ(bits.size(), 32 + expected.size());
		// The bounds name the last pixel, not the size, hence the minus 1; a row takes 4 bytes a
		// pixel.
		std::vector<uint8> header = MakeBitsHeader(0, 0, float(width - 1), float(height - 1),
			4 * width, 0x2008, 4 * width * height);
		EXPECT_EQ(std::vector<uint8>(bits.begin(), bits.begin() + 32), header);
		EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bits.begin() + 32));
	}
}

}  // namespace
