// Real GIF files with what hand-made fixtures rarely hold: an interlaced
// image with its own colour map (an Apache directory icon), an animation of
// frames smaller than the screen with transparency and zero delays (a Dojo
// busy indicator), a transparent index beyond a 128-entry map (a CKEditor
// smiley), bytes after the trailer. Each is decoded by the add-on and
// by giflib's whole-file reader; the add-on's painting rules applied to
// giflib's images must give the same bitmap and animated bitmap, byte for
// byte. (tools/gif-compare.cpp runs the same comparison over every GIF a
// system holds.)
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "GifTestSupport.h"
#include "TestFiles.h"

namespace {

struct SlurpedGif {
	explicit SlurpedGif(const std::vector<uint8>& file) :
		fFile(file)
	{
		int error = 0;
		gif = DGifOpen(this, Read, &error);
		if (gif != nullptr && DGifSlurp(gif) != GIF_OK) {
			DGifCloseFile(gif, &error);
			gif = nullptr;
		}
	}
	~SlurpedGif()
	{
		int error = 0;
		if (gif != nullptr)
			DGifCloseFile(gif, &error);
	}
	SlurpedGif(const SlurpedGif&) = delete;
	SlurpedGif& operator=(const SlurpedGif&) = delete;

	GifFileType* gif = nullptr;

private:
	static int Read(GifFileType* gif, GifByteType* buffer, int length)
	{
		auto* self = static_cast<SlurpedGif*>(gif->UserData);
		size_t count = std::min(size_t(length), self->fFile.size() - self->fPosition);
		if (count > 0)
			memcpy(buffer, self->fFile.data() + self->fPosition, count);
		self->fPosition += count;
		return int(count);
	}

	const std::vector<uint8>& fFile;
	size_t fPosition = 0;
};

// The transparent index (-1: none) and delay of a saved image.
void ControlOf(const SavedImage& image, int* transparent, uint32* delay)
{
	*transparent = -1;
	*delay = 100;
	for (int b = 0; b < image.ExtensionBlockCount; b++) {
		const ExtensionBlock& block = image.ExtensionBlocks[b];
		if (block.Function != GRAPHICS_EXT_FUNC_CODE || block.ByteCount < 4)
			continue;
		*delay = uint32(block.Bytes[1]) | (uint32(block.Bytes[2]) << 8);
		if ((block.Bytes[0] & 1) != 0)
			*transparent = block.Bytes[3];
	}
}

// Paints image i's pixel of index v at pixel, unless it is left alone.
void PaintPixel(const ColorMapObject* map, int v, int transparent, bool first, uint8* pixel)
{
	if (v == transparent && !first)
		return;
	GifColorType color = v < map->ColorCount ? map->Colors[v] : GifColorType{0, 0, 0};
	pixel[0] = color.Blue;
	pixel[1] = color.Green;
	pixel[2] = color.Red;
	pixel[3] = v == transparent ? 0 : 255;
}

// The canvas of the bitmap decoder, from giflib's images (whose interlaced
// rows giflib has already put in place).
std::vector<uint8> ExpectedCanvas(const GifFileType* gif)
{
	size_t width = size_t(gif->SWidth);
	size_t height = size_t(gif->SHeight);
	std::vector<uint8> canvas(4 * width * height, 0);
	for (int i = 0; i < gif->ImageCount; i++) {
		const SavedImage& image = gif->SavedImages[i];
		const GifImageDesc& desc = image.ImageDesc;
		const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
		int transparent;
		uint32 delay;
		ControlOf(image, &transparent, &delay);
		for (int r = 0; map != nullptr && r < desc.Height; r++) {
			for (int c = 0; c < desc.Width; c++) {
				size_t x = size_t(desc.Left + c);
				size_t y = size_t(desc.Top + r);
				if (x < width && y < height) {
					PaintPixel(map, image.RasterBits[size_t(r) * desc.Width + c], transparent,
						i == 0, canvas.data() + 4 * (y * width + x));
				}
			}
		}
	}
	return canvas;
}

// Each frame of the animated bitmap: chunk time, rectangle, pixels.
struct ExpectedFrame {
	uint32 time = 0;
	std::string rectangle;
	std::vector<uint8> pixels;
};

std::vector<ExpectedFrame> ExpectedFrames(const GifFileType* gif)
{
	std::vector<ExpectedFrame> frames;
	uint32 time = 0;
	for (int i = 0; i < gif->ImageCount; i++) {
		const SavedImage& image = gif->SavedImages[i];
		const GifImageDesc& desc = image.ImageDesc;
		const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
		int transparent;
		uint32 delay;
		ControlOf(image, &transparent, &delay);
		ExpectedFrame frame;
		frame.time = time += delay;
		frame.rectangle = std::to_string(desc.Width) + " x " + std::to_string(desc.Height) + " at "
			+ std::to_string(desc.Left) + ", " + std::to_string(desc.Top);
		frame.pixels.assign(4 * size_t(desc.Width) * desc.Height, 0);
		for (size_t p = 0; map != nullptr && p < size_t(desc.Width) * desc.Height; p++)
			PaintPixel(map, image.RasterBits[p], transparent, i == 0, frame.pixels.data() + 4 * p);
		frames.push_back(frame);
	}
	return frames;
}

uint32 Big(const std::vector<uint8>& data, size_t offset)
{
	return (uint32(data[offset]) << 24) | (uint32(data[offset + 1]) << 16)
		| (uint32(data[offset + 2]) << 8) | data[offset + 3];
}

float BigFloat(const std::vector<uint8>& data, size_t offset)
{
	uint32 bits = Big(data, offset);
	float value;
	memcpy(&value, &bits, 4);
	return value;
}

struct RealFile {
	const char* name;
	int frames;
	const char* suffix;  // appended to the file
	size_t suffixLength;
};

void PrintTo(const RealFile& file, std::ostream* out)
{
	*out << file.name << (file.suffixLength > 0 ? " with bytes after the trailer" : "");
}

class GifRealFiles : public testing::TestWithParam<RealFile> {
protected:
	std::vector<uint8> Load() const
	{
		std::vector<uint8> file
			= ReadFileBytes(SourcePath(std::string("tests/fixtures/gif/") + GetParam().name));
		file.insert(file.end(), GetParam().suffix, GetParam().suffix + GetParam().suffixLength);
		return file;
	}
};

TEST_P(GifRealFiles, BitmapIsGiflibsImagesPaintedInOrder)
{
	std::vector<uint8> file = Load();
	SlurpedGif peer(file);
	ASSERT_NE(peer.gif, nullptr);
	ASSERT_EQ(peer.gif->ImageCount, GetParam().frames);

	Decoded result = DecodeBits(file);
	ASSERT_EQ(result.status, B_OK);
	std::vector<uint8> expected = ExpectedCanvas(peer.gif);
	ASSERT_EQ(result.out.size(), 32 + expected.size());
	EXPECT_TRUE(std::equal(expected.begin(), expected.end(), result.out.begin() + 32));
}

TEST_P(GifRealFiles, FramesAreGiflibsImagesEachInItsRectangle)
{
	std::vector<uint8> file = Load();
	SlurpedGif peer(file);
	ASSERT_NE(peer.gif, nullptr);

	Decoded result = DecodeKmed(file);
	ASSERT_EQ(result.status, B_OK);
	std::vector<ExpectedFrame> frames = ExpectedFrames(peer.gif);
	ASSERT_GE(result.out.size(), 48u);
	EXPECT_EQ(Hex(result.out, 44, 1), Hex({uint8(frames.size())}, 0, 1));
	size_t offset = 48;
	for (size_t i = 0; i < frames.size(); i++) {
		SCOPED_TRACE("frame " + std::to_string(i));
		ASSERT_GE(result.out.size(), offset + 44);
		EXPECT_EQ(Big(result.out, offset + 8), frames[i].time);
		size_t header = offset + 12;
		float left = BigFloat(result.out, header + 4);
		float top = BigFloat(result.out, header + 8);
		std::string rectangle = std::to_string(int(BigFloat(result.out, header + 12) - left + 1))
			+ " x " + std::to_string(int(BigFloat(result.out, header + 16) - top + 1)) + " at "
			+ std::to_string(int(left)) + ", " + std::to_string(int(top));
		EXPECT_EQ(rectangle, frames[i].rectangle);
		uint32 dataSize = Big(result.out, header + 28);
		ASSERT_EQ(dataSize, frames[i].pixels.size());
		ASSERT_GE(result.out.size(), header + 32 + dataSize);
		EXPECT_TRUE(std::equal(frames[i].pixels.begin(), frames[i].pixels.end(),
			result.out.begin() + long(header + 32)));
		offset = header + 32 + dataSize;
	}
	EXPECT_EQ(result.out.size(), offset);
}

const char kAfterTrailer[] = "\0\0\0junk";

INSTANTIATE_TEST_SUITE_P(Fixtures, GifRealFiles,
	testing::Values(RealFile{"apache-doc-interlaced.gif", 1, "", 0},
		RealFile{"dijit-loading.gif", 4, "", 0}, RealFile{"ckeditor-omg-smile.gif", 1, "", 0},
		RealFile{"apache-doc-interlaced.gif", 1, kAfterTrailer, sizeof(kAfterTrailer) - 1},
		RealFile{"cscope-folder.gif", 1, "", 0}, RealFile{"tk-logo64.gif", 1, "", 0}));

// What the comparison rests on, told by hand: the busy indicator's later
// frames are smaller than the screen and placed within it, all delays 0.
TEST(GifRealFiles, BusyIndicatorFrameRectangles)
{
	std::vector<uint8> file = ReadFileBytes(SourcePath("tests/fixtures/gif/dijit-loading.gif"));
	Decoded result = DecodeKmed(file);
	ASSERT_EQ(result.status, B_OK);
	EXPECT_EQ(Hex(result.out, 40, 8), "64 00 00 00 04 00 00 00");
	size_t second = 48 + 12 + 32 + 24 * 24 * 4;
	EXPECT_EQ(Hex(result.out, second, 12), "6B 66 72 6D 00 00 00 0C 00 00 00 00");
	// left 3.0, top 3.0, right 19.0, bottom 20.0: 17 x 18 at (3, 3).
	EXPECT_EQ(Hex(result.out, second + 16, 16), "40 40 00 00 40 40 00 00 41 98 00 00 41 A0 00 00");
}

// The smiley's map has 128 entries and its transparent index is 128: the
// index beyond the map paints black, and as the first image's transparent
// index with alpha 0, so its 159 pixels come out 00 00 00 00; every other
// pixel is opaque.
TEST(GifRealFiles, TransparentIndexBeyondTheMap)
{
	std::vector<uint8> file
		= ReadFileBytes(SourcePath("tests/fixtures/gif/ckeditor-omg-smile.gif"));
	Decoded result = DecodeBits(file);
	ASSERT_EQ(result.status, B_OK);
	ASSERT_EQ(result.out.size(), 32 + 23 * 23 * 4u);
	size_t clear = 0;
	size_t other = 0;
	for (size_t p = 32; p < result.out.size(); p += 4) {
		if (Hex(result.out, p, 4) == "00 00 00 00")
			clear++;
		else if (result.out[p + 3] != 255)
			other++;
	}
	EXPECT_EQ(clear, 159u);
	EXPECT_EQ(other, 0u);
	EXPECT_EQ(Hex(result.out, 32, 4), "00 00 00 00");  // the top left corner
}

}  // namespace
