// PNG to bitmap stream through Bramble.so: every colour type and depth,
// Adam7, real files from Debian packages against libpng, broken files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <zlib.h>

#include "PngTestSupport.h"
#include "TestFiles.h"
#include "TestStream.h"

namespace {

constexpr uint32 kPng = FourCC("PNG "), kBits = FourCC("bits");

class PngDecode : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(fBramble.IsLoaded()); }

	// Runs one translation and copies out what was written, even when it fails, so that tests can
	// measure the output of broken files. A test passes its own destination when it wants to look
	// at the single write calls afterwards.
	status_t Decode(const std::vector<uint8>& png, std::vector<uint8>* bits,
		TestStream* destination = nullptr)
	{
		TestStream in(png);
		TestStream local;
		TestStream* out = destination != nullptr ? destination : &local;
		translator_info info{};
		info.type = kPng;
		status_t status = fBramble.Translate(&in, &info, nullptr, kBits, out);
		*bits = out->Data();
		return status;
	}

	LoadedAddOn fBramble{"Bramble"};
};

void PutBig(std::vector<uint8>* bytes, uint32 value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		bytes->push_back(uint8(value >> shift));
}

// Appends a whole chunk: length, type, data, CRC. The length counts only the data, while the CRC
// covers the type and the data.
void PutChunk(std::vector<uint8>* bytes, const char* type, const std::vector<uint8>& data)
{
	PutBig(bytes, uint32(data.size()));
	size_t typeAt = bytes->size();
	bytes->insert(bytes->end(), type, type + 4);
	bytes->insert(bytes->end(), data.begin(), data.end());
	// The CRC is worked out before PutBig appends anything, so the pointer into the vector is
	// still valid when it is used.
	PutBig(bytes, uint32(crc32(0, bytes->data() + typeAt, uInt(4 + data.size()))));
}

// A 30000 x 30000 RGBA PNG whose image data holds 100 zero bytes.
std::vector<uint8> HugeClaim(uint8 interlace)
{
	std::vector<uint8> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	// The fields are gathered apart from the file because PutChunk writes the length before the
	// data.
	std::vector<uint8> ihdr;
	PutBig(&ihdr, 30000);
	PutBig(&ihdr, 30000);
	ihdr.insert(ihdr.end(), {8, 6, 0, 0, interlace});
	PutChunk(&bytes, "IHDR", ihdr);
	// Far too little for even one row: a plain row takes 1 filter byte and 30000 x 4 sample bytes,
	// 120,001 in all.
	std::vector<uint8> raw(100, 0);
	// compressBound gives the worst case for the buffer. compress then sets size to the bytes it
	// really used, and the resize below cuts off the rest.
	uLongf size = compressBound(uLong(raw.size()));
	std::vector<uint8> compressed(size);
	compress(compressed.data(), &size, raw.data(), uLong(raw.size()));
	compressed.resize(size);
	PutChunk(&bytes, "IDAT", compressed);
	PutChunk(&bytes, "IEND", {});
	return bytes;
}

// The picture holds samples packed as a PNG row stores them; pixels holds the RGBA colours they
// must decode to.
struct ColourCase {
	const char* name;
	PngPicture picture;
	std::vector<Rgba> pixels;
};

}  // namespace

TEST_F(PngDecode, EveryColourTypeAndDepth)
{
	// Small samples fill a byte from the high bits and are stretched to 0..255. 0x1B is 00 01 10
	// 11, so the greys are 0, 85, 170 and 255; 0x3F gives 3 x 17 = 51 and 15 x 17 = 255. The ninth
	// 1-bit pixel is the top bit of 0x80. Samples of 16 bits go to the nearest 8-bit value: 0x34FF
	// / 257 is about 52.8 and becomes 0x35, while 0x567F / 257 is about 86.2 and becomes 0x56.
	const ColourCase cases[] = {
		{"RGB is made opaque", {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}},
			{{1, 2, 3}, {4, 5, 6}}},
		{"grey and alpha, 16 bits, interlaced",
			{3, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 16, true,
				{0xFF, 0xFF, 0, 0, 0x80, 0x00, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0x10, 0x10, 0x80, 0x80,
					0x20, 0x20, 0x40, 0x40, 0x30, 0x30, 0, 0},
				{}, {}},
			{{255, 255, 255, 0}, {128, 128, 128, 255}, {0, 0, 0, 255}, {16, 16, 16, 128},
				{32, 32, 32, 64}, {48, 48, 48, 0}}},
		{"palette with tRNS",
			{3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 2},
				{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}, {0, 128}},
			{{10, 20, 30, 0}, {40, 50, 60, 128}, {70, 80, 90, 255}}},
		{"palette of 1 bit, 9 wide",
			{9, 1, PNG_COLOR_TYPE_PALETTE, 1, false, {0xA5, 0x80}, {{0, 0, 0}, {255, 0, 0}}, {}},
			{{255, 0, 0}, {0, 0, 0}, {255, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 0, 0}, {0, 0, 0},
				{255, 0, 0}, {255, 0, 0}}},
		{"two-bit grey", {4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {0x1B}, {}, {}},
			{{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
		{"four-bit grey", {2, 1, PNG_COLOR_TYPE_GRAY, 4, false, {0x3F}, {}, {}},
			{{51, 51, 51}, {255, 255, 255}}},
		{"RGBA of 16 bits keeps the high byte",
			{1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
				{0x12, 0x00, 0x34, 0xFF, 0x56, 0x7F, 0x80, 0x00}, {}, {}},
			{{0x12, 0x35, 0x56, 0x80}}},
	};
	for (const ColourCase& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8> png = WritePngWithLibpng(c.picture);
		ASSERT_FALSE(png.empty());
		std::vector<uint8> bits;
		EXPECT_EQ(Decode(png, &bits), B_OK);
		EXPECT_EQ(bits, MakeBitmap(c.picture.width, c.picture.height, c.pixels));
	}
}

TEST_F(PngDecode, AdamSevenGivesTheSamePixelsAsPlainRows)
{
	// Sizes around the 8-row groups of Adam7, and one wide enough that the
	// interlaced canvas takes several bands.
	std::mt19937 random(11);
	// An image 1 pixel wide has no pixels in the Adam7 passes 2, 4 and 6, which start at columns
	// 4, 2 and 1, so empty passes are covered too.
	for (auto [width, height] :
		{std::pair{1u, 1u}, {1u, 13u}, {5u, 3u}, {37u, 23u}, {70000u, 9u}}) {
		SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
		PngPicture picture{width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {}};
		picture.samples.resize(size_t(width) * height * 4);
		// The generator has a fixed seed, so a failure comes back with the same samples on the
		// next run.
		for (uint8& sample : picture.samples)
			sample = uint8(random());
		std::vector<uint8> plain;
		ASSERT_EQ(Decode(WritePngWithLibpng(picture), &plain), B_OK);
		// Only the flag changes; the samples stay the same, so both files describe one image.
		picture.interlaced = true;
		std::vector<uint8> interlaced;
		ASSERT_EQ(Decode(WritePngWithLibpng(picture), &interlaced), B_OK);
		EXPECT_EQ(plain, interlaced);
		// Comparing the two decodes would miss a mistake they share, so the expected bitmap is
		// also built straight from the samples, with red and blue swapped from RGBA to BGRA.
		std::vector<uint8> bgra;
		for (size_t i = 0; i < picture.samples.size(); i += 4)
			bgra.insert(bgra.end(),
				{picture.samples[i + 2], picture.samples[i + 1], picture.samples[i],
					picture.samples[i + 3]});
		EXPECT_EQ(plain, BitmapOfBgra(width, height, bgra));
	}
}

TEST_F(PngDecode, RowsAreWrittenAsTheyAreDecoded)
{
	// 1024 rows of 1 KiB: the header, then the rows in several writes.
	PngPicture picture{256, 1024, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<uint8>(256 * 1024, 7),
		{}, {}};
	TestStream out;
	std::vector<uint8> bits;
	ASSERT_EQ(Decode(WritePngWithLibpng(picture), &bits, &out), B_OK);
	ASSERT_GT(out.WriteCount(), 2);
	// The first write is the 32-byte bitmap header alone.
	EXPECT_EQ(out.CallsOf(TestStream::kWrite)[0].size, 32u);
	EXPECT_EQ(bits.size(), 32u + 256 * 1024 * 4);
}

TEST_F(PngDecode, SampleDecodesToItsBitmap)
{
	std::vector<uint8> bits;
	EXPECT_EQ(Decode(ReadFileBytes(SourcePath("samples/sunset.png")), &bits), B_OK);
	EXPECT_EQ(bits, ReadFileBytes(SourcePath("samples/sunset.bits")));
}

// Real PNG files from Debian packages (git's gitweb logos, fvwm icons, a
// libxslt documentation arrow): palette, 2-bit palette, grey, grey with alpha
// and RGBA, each against libpng's simplified reader.
TEST_F(PngDecode, RealFilesMatchLibpng)
{
	for (const char* name :
		{"git-logo.png", "git-favicon.png", "fvwm-bg1.png", "fvwm-conf.png", "libxslt-up.png"}) {
		SCOPED_TRACE(name);
		std::vector<uint8> png
			= ReadFileBytes(SourcePath(std::string("tests/fixtures/png/") + name));
		PngRead expected = ReadPngWithLibpng(png);
		// Without a reference from libpng there is nothing to compare with, so the test stops
		// here.
		ASSERT_TRUE(expected.ok);
		std::vector<uint8> bits;
		ASSERT_EQ(Decode(png, &bits), B_OK);
		EXPECT_EQ(bits, BitmapOfBgra(expected.width, expected.height, expected.bgra));
	}
}

TEST_F(PngDecode, BrokenFilesFailWithAStatus)
{
	std::vector<uint8> sunset = ReadFileBytes(SourcePath("samples/sunset.png"));
	// The cuts fall after the signature, inside IHDR, in the header of the chunk that follows it
	// (IHDR ends at byte 33), halfway, and 8 bytes before the closing 12-byte IEND chunk.
	for (size_t size : {size_t(8), size_t(20), size_t(40), sunset.size() / 2, sunset.size() - 20}) {
		SCOPED_TRACE(size);
		std::vector<uint8> bits;
		EXPECT_EQ(Decode(std::vector<uint8>(sunset.begin(), sunset.begin() + long(size)), &bits),
			B_ILLEGAL_DATA);
	}

	// A wrong CRC on the image data.
	std::vector<uint8> png = WritePngWithLibpng(
		{3, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}});
	std::vector<uint8> badCrc = png;
	// IEND takes 12 bytes (length, type and CRC, with no data), so one byte further back is the
	// end of the CRC before it. The compressed pixels stay intact and only the checksum is wrong.
	badCrc[badCrc.size() - 12 - 1] ^= 0x40;  // last CRC byte before IEND
	std::vector<uint8> bits;
	EXPECT_EQ(Decode(badCrc, &bits), B_ILLEGAL_DATA);

	// A text chunk claiming 973 MB in a 60-byte file: skipped unread, the
	// file then ends early.
	std::vector<uint8> text = std::vector<uint8>(sunset.begin(), sunset.begin() + 33);
	PutBig(&text, 973078598);
	text.insert(text.end(), {'t', 'E', 'X', 't', 'a', 'b', 'c'});
	EXPECT_EQ(Decode(text, &bits), B_ILLEGAL_DATA);

	// 30000 x 30000 claimed by a file with 100 bytes of image data, plain and
	// interlaced: it fails, and far less than a canvas is ever written.
	for (uint8 interlace : {0, 1}) {
		SCOPED_TRACE(int(interlace));
		std::vector<uint8> huge = HugeClaim(interlace);
		ASSERT_LT(huge.size(), 200u);
		EXPECT_EQ(Decode(huge, &bits), B_ILLEGAL_DATA);
		// At most the bitmap header may have gone out before the failure, and no pixel row.
		EXPECT_LE(bits.size(), 32u);
	}
}

TEST_F(PngDecode, WriteFailuresEndTheTranslation)
{
	std::vector<uint8> png = ReadFileBytes(SourcePath("samples/sunset.png"));
	// The header goes out in the first write and pixel data after it, so both stages are made to
	// fail. The stream's own error must come back, not B_ILLEGAL_DATA.
	for (int failing : {1, 2}) {
		TestStream in(png);
		TestStream out;
		out.FailWrite(failing, B_IO_ERROR);
		translator_info info{};
		info.type = kPng;
		EXPECT_EQ(fBramble.Translate(&in, &info, nullptr, kBits, &out), B_IO_ERROR);
	}
	TestStream in(png);
	// A failing read must likewise return the stream's status, unlike a file that merely ends
	// early.
	in.FailRead(3, B_ERROR);
	TestStream out;
	translator_info info{};
	info.type = kPng;
	EXPECT_EQ(fBramble.Translate(&in, &info, nullptr, kBits, &out), B_ERROR);
}

TEST_F(PngDecode, DebugVariablePrintsLibpngsComplaints)
{
	std::vector<uint8> sunset = ReadFileBytes(SourcePath("samples/sunset.png"));
	std::vector<uint8> cut(sunset.begin(), sunset.begin() + long(sunset.size() / 2));
	std::vector<uint8> bits;
	// The silent case has to run first: once the add-on has seen the variable, it goes on printing
	// and this check could no longer pass.
	unsetenv("PNG_DEBUG");
	// gtest allows one capture of stderr at a time, so each is closed with GetCapturedStderr
	// before the next begins.
	testing::internal::CaptureStderr();
	EXPECT_EQ(Decode(cut, &bits), B_ILLEGAL_DATA);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	setenv("PNG_DEBUG", "", 1);
	testing::internal::CaptureStderr();
	EXPECT_EQ(Decode(cut, &bits), B_ILLEGAL_DATA);
	// Removed before the last decode, so that output there can only come from the switch the
	// add-on has kept.
	unsetenv("PNG_DEBUG");
	EXPECT_NE(testing::internal::GetCapturedStderr().find("PNG Translator - libpng error: "),
		std::string::npos);
	// Once seen, the switch stays on while the add-on is loaded.
	testing::internal::CaptureStderr();
	EXPECT_EQ(Decode(cut, &bits), B_ILLEGAL_DATA);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("PNG Translator - libpng"),
		std::string::npos);
}
