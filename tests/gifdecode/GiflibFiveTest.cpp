// Where giflib 5's whole-file reader differs from what the decoders promise,
// each shown on a real file: what DGifSlurp does with it, and what the
// decoders make of it.
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "GifBytes.h"
#include "GifTestSupport.h"

namespace {

const std::vector<Rgb> kMap = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {10, 20, 30}};

struct MemoryReader {
	const std::vector<uint8>* data;
	size_t position = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* buffer, int length)
{
	auto* reader = static_cast<MemoryReader*>(gif->UserData);
	size_t count = std::min(size_t(length), reader->data->size() - reader->position);
	memcpy(buffer, reader->data->data() + reader->position, count);
	reader->position += count;
	return int(count);
}

struct SlurpResult {
	bool opened = false;
	bool slurped = false;
	int error = 0;
	int imageCount = 0;
};

SlurpResult Slurp(const std::vector<uint8>& bytes)
{
	MemoryReader reader{&bytes};
	SlurpResult result;
	int error = 0;
	GifFileType* gif = DGifOpen(&reader, ReadMemory, &error);
	if (gif == nullptr) {
		result.error = error;
		return result;
	}
	result.opened = true;
	result.slurped = DGifSlurp(gif) == GIF_OK;
	result.error = gif->Error;
	result.imageCount = gif->ImageCount;
	DGifCloseFile(gif, &error);
	return result;
}

std::vector<uint8> Cut(const std::vector<uint8>& bytes, size_t length)
{
	return std::vector<uint8>(bytes.begin(), bytes.begin() + long(length));
}

GiflibFrame Frame(uint16 width, uint16 height, std::vector<uint8> raster)
{
	GiflibFrame frame;
	frame.width = width;
	frame.height = height;
	frame.raster = std::move(raster);
	return frame;
}

// 1. A cut screen descriptor is a read failure, not "no screen descriptor";
// so is a file cut right after an image descriptor, where giflib 5 names no
// code at all.
TEST(Giflib5, CutDescriptorsAreReadFailures)
{
	std::vector<uint8> file = WriteWithGiflib(2, 2, {}, {[] {
		GiflibFrame frame = Frame(2, 2, {0, 1, 2, 3});
		frame.localMap = kMap;
		return frame;
	}()});
	ASSERT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");

	std::vector<uint8> cutScreen = Cut(file, 9);
	EXPECT_EQ(Slurp(cutScreen).error, D_GIF_ERR_NO_SCRN_DSCR);

	// The image descriptor (10 bytes) and its 4-entry map follow the
	// 13-byte screen descriptor; then the LZW minimum code size.
	size_t beforeCodeSize = 13 + 10 + 12;
	ASSERT_EQ(file[13], 0x2C);
	std::vector<uint8> cutImage = Cut(file, beforeCodeSize);
	SlurpResult slurped = Slurp(cutImage);
	EXPECT_FALSE(slurped.slurped);
	EXPECT_EQ(slurped.error, 0);

	for (const std::vector<uint8>& bytes : {cutScreen, cutImage}) {
		for (Decoded result : {DecodeBits(bytes), DecodeKmed(bytes)}) {
			EXPECT_EQ(result.status, B_ILLEGAL_DATA);
			EXPECT_TRUE(result.out.empty());
		}
	}
}

// 2. No image at all: giflib 5 calls that an error; it is a valid, empty
// picture.
TEST(Giflib5, NoImageAtAllDecodes)
{
	std::vector<uint8> file = WriteWithGiflib(3, 2, kMap, {});
	SlurpResult slurped = Slurp(file);
	EXPECT_FALSE(slurped.slurped);
	EXPECT_EQ(slurped.error, D_GIF_ERR_NO_IMAG_DSCR);

	Decoded bits = DecodeBits(file);
	ASSERT_EQ(bits.status, B_OK);
	EXPECT_EQ(bits.out.size(), 32u + 24u);
	EXPECT_EQ(std::vector<uint8>(bits.out.begin() + 32, bits.out.end()), std::vector<uint8>(24, 0));
	Decoded kmed = DecodeKmed(file);
	ASSERT_EQ(kmed.status, B_OK);
	ASSERT_EQ(kmed.out.size(), 48u);
	EXPECT_EQ(Hex(kmed.out, 44, 4), "00 00 00 00");
}

// 3. A frame of width or height 0 is refused without a code, before anything
// is painted or written.
TEST(Giflib5, ZeroSizedFrameIsRefused)
{
	for (auto [width, height] : {std::pair{0, 1}, std::pair{1, 0}}) {
		GifBytes gif;
		gif.Screen(2, 2, kMap)
			.Image(0, 0, 2, 2, {1, 1, 1, 1})
			.Image(0, 0, uint16(width), uint16(height), {})
			.Trailer();
		SlurpResult slurped = Slurp(gif.Bytes());
		EXPECT_FALSE(slurped.slurped);
		EXPECT_EQ(slurped.error, 0);
		for (Decoded result : {DecodeBits(gif.Bytes()), DecodeKmed(gif.Bytes())}) {
			EXPECT_EQ(result.status, B_NO_TRANSLATOR);
			EXPECT_TRUE(result.out.empty());
		}
	}
}

// 7. Rows of an interlaced file written by giflib in stored order land on the
// rows interlacing gives them, as giflib's own de-interlacing reader puts
// them.
TEST(Giflib5, InterlacedFileFromGiflib)
{
	const uint16 height = 19;  // every pass non-empty, the last rows odd
	std::vector<Rgb> map(32);
	for (uint8 i = 0; i < 32; i++)
		map[i] = Rgb{uint8(i * 8), uint8(255 - i), uint8(i)};
	GiflibFrame frame = Frame(2, height, {});
	for (uint8 y = 0; y < height; y++)
		frame.raster.insert(frame.raster.end(), {y, uint8(31 - y)});
	frame.interlaced = true;
	std::vector<uint8> file = WriteWithGiflib(2, height, map, {frame});

	Decoded bits = DecodeBits(file);
	ASSERT_EQ(bits.status, B_OK);
	Decoded kmed = DecodeKmed(file);
	ASSERT_EQ(kmed.status, B_OK);
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < 2; x++) {
			const Rgb& want = map[frame.raster[y * 2 + x]];
			std::string expected = Hex({want.blue, want.green, want.red, 255}, 0, 4);
			EXPECT_EQ(Hex(bits.out, 32 + 4 * (y * 2 + x), 4), expected) << "row " << y;
			EXPECT_EQ(Hex(kmed.out, 92 + 4 * (y * 2 + x), 4), expected) << "row " << y;
		}
	}
}

// 8. A file without its trailer is cut short, even when every image decoded.
TEST(Giflib5, MissingTrailerWritesNothing)
{
	std::vector<uint8> file = WriteWithGiflib(2, 1, kMap, {Frame(2, 1, {0, 1})});
	ASSERT_EQ(file.back(), 0x3B);
	std::vector<uint8> cut = Cut(file, file.size() - 1);
	EXPECT_EQ(Slurp(cut).error, D_GIF_ERR_READ_FAILED);
	for (Decoded result : {DecodeBits(cut), DecodeKmed(cut)}) {
		EXPECT_EQ(result.status, B_ILLEGAL_DATA);
		EXPECT_TRUE(result.out.empty());
	}
}

// 9. An extension ending at its first sub-block (an empty comment) is legal;
// giflib 5's whole-file reader then reads the next record as data.
TEST(Giflib5, EmptyExtensionBeforeAnImage)
{
	GifBytes empty;
	empty.Screen(1, 1, kMap).Comment("").Image(0, 0, 1, 1, {2}).Trailer();
	GifBytes oneByte;
	oneByte.Screen(1, 1, kMap).Comment("x").Image(0, 0, 1, 1, {2}).Trailer();
	EXPECT_EQ(Hex(empty.Bytes(), 13 + 12, 3), "21 FE 00");

	SlurpResult slurped = Slurp(empty.Bytes());
	EXPECT_FALSE(slurped.slurped);
	EXPECT_EQ(slurped.error, D_GIF_ERR_READ_FAILED);
	EXPECT_TRUE(Slurp(oneByte.Bytes()).slurped);

	for (const GifBytes* gif : {&empty, &oneByte}) {
		Decoded bits = DecodeBits(gif->Bytes());
		ASSERT_EQ(bits.status, B_OK);
		EXPECT_EQ(Hex(bits.out, 32, 4), "00 FF 00 FF");
		Decoded kmed = DecodeKmed(gif->Bytes());
		ASSERT_EQ(kmed.status, B_OK);
		EXPECT_EQ(Hex(kmed.out, 44, 4), "01 00 00 00");
	}

	// An empty graphic control extension says nothing: no transparency, the
	// default delay.
	GifBytes emptyControl;
	emptyControl.Screen(1, 1, kMap).Raw({0x21, 0xF9, 0x00}).Image(0, 0, 1, 1, {2}).Trailer();
	Decoded kmed = DecodeKmed(emptyControl.Bytes());
	ASSERT_EQ(kmed.status, B_OK);
	EXPECT_EQ(Hex(kmed.out, 56, 4), "00 00 00 64");
	EXPECT_EQ(Hex(kmed.out, 92, 4), "00 FF 00 FF");
}

}  // namespace
