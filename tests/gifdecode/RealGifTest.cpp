// GIF files from elsewhere, decoded by the add-on and by giflib's own
// whole-file reader: the painted pixels must agree.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "GifTestSupport.h"
#include "TestFiles.h"

namespace {

// giflib's view of a single-image file painted the same way: the image's
// own map or the global one, transparency from its control block.
std::vector<uint8> PaintWithGiflib(const std::string& path, uint32* width, uint32* height)
{
	int error = 0;
	GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
	if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1) {
		ADD_FAILURE() << "giflib cannot read " << path;
		if (gif != nullptr)
			DGifCloseFile(gif, &error);
		return {};
	}
	*width = uint32(gif->SWidth);
	*height = uint32(gif->SHeight);
	std::vector<uint8> canvas(4 * size_t(*width) * *height, 0);
	const SavedImage& image = gif->SavedImages[0];
	const ColorMapObject* map
		= image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
	GraphicsControlBlock control{};
	control.TransparentColor = NO_TRANSPARENT_COLOR;
	DGifSavedExtensionToGCB(gif, 0, &control);
	const GifImageDesc& desc = image.ImageDesc;
	for (int y = 0; y < desc.Height; y++) {
		for (int x = 0; x < desc.Width; x++) {
			uint32 cx = uint32(desc.Left + x);
			uint32 cy = uint32(desc.Top + y);
			if (map == nullptr || cx >= *width || cy >= *height)
				continue;
			uint8 index = image.RasterBits[size_t(y) * desc.Width + x];
			uint8* pixel = canvas.data() + 4 * (size_t(cy) * *width + cx);
			GifColorType color
				= index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
			pixel[0] = color.Blue;
			pixel[1] = color.Green;
			pixel[2] = color.Red;
			pixel[3] = index == control.TransparentColor ? 0 : 255;
		}
	}
	DGifCloseFile(gif, &error);
	return canvas;
}

class RealGif : public testing::TestWithParam<const char*> { };

TEST_P(RealGif, PaintsAsGiflibReadsIt)
{
	std::string path = SourcePath(std::string("tests/fixtures/gif/") + GetParam());
	std::vector<uint8> file = ReadFileBytes(path);
	ASSERT_FALSE(file.empty()) << path;
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint8> expected = PaintWithGiflib(path, &width, &height);
	Decoded result = DecodeBits(file);
	ASSERT_EQ(result.status, B_OK);
	ASSERT_EQ(result.out.size(), 32 + expected.size());
	size_t differing = 0;
	for (size_t i = 0; i < expected.size(); i++)
		differing += result.out[32 + i] != expected[i];
	EXPECT_EQ(differing, 0u) << width << " x " << height;

	Decoded kmed = DecodeKmed(file);
	EXPECT_EQ(kmed.status, B_OK);
	EXPECT_EQ(Hex(kmed.out, 44, 4), "01 00 00 00");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealGif, testing::Values(REAL_GIF_FIXTURES));

}  // namespace

namespace {

// The bundled samples are what their generator says: the interlaced one has
// each row in the colour of its row number mod 8 (its last ten columns the
// reverse), the animated one four frames with their delays.
TEST(Samples, InterlacedSampleRowsInPlace)
{
	std::vector<uint8> file = ReadFileBytes(SourcePath("samples/interlaced.gif"));
	Decoded result = DecodeBits(file);
	ASSERT_EQ(result.status, B_OK);
	const std::vector<Rgb> map = {{255, 0, 0}, {255, 128, 0}, {255, 255, 0}, {0, 192, 0},
		{0, 192, 192}, {0, 0, 255}, {128, 0, 192}, {255, 255, 255}};
	std::string expected;
	for (uint32 y = 0; y < 30; y++) {
		if (y > 0)
			expected += '|';
		expected += std::string(30, char('0' + y % 8)) + std::string(10, char('0' + 7 - y % 8));
	}
	EXPECT_EQ(Grid(result.out, 32, 40, 30, map), expected);
}

TEST(Samples, AnimatedSampleFrames)
{
	std::vector<uint8> file = ReadFileBytes(SourcePath("samples/animated.gif"));
	Decoded result = DecodeKmed(file);
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(Hex(result.out, 44, 4), "04 00 00 00");
	size_t second = 48 + 12 + 32 + 24 * 24 * 4;
	EXPECT_EQ(Hex(result.out, second, 12), "6B 66 72 6D 00 00 00 0C 00 00 00 46");  // 70
	// Its corner is the transparent index on a later frame: 00 00 00 00.
	EXPECT_EQ(Hex(result.out, second + 12 + 32, 4), "00 00 00 00");
}

}  // namespace
