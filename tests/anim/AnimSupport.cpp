/*
 * Builds test pictures and the streams made of them, runs streams through an add-on in memory, and
 * reads the results back as pictures or as facts about a GIF. A Picture holds red first and the
 * streams hold blue first, so BitsOf and ParseKmed swap the two in opposite directions. The
 * readers report bad input through what they return, an empty picture, an error code or false,
 * which the caller has to check. ComposeBack instead records test failures itself.
 */
#include "AnimSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>
#include <png.h>

#include "AnimatedBitmapFormat.h"
#include "BitmapStreamFormat.h"
#include "DataIO.h"
#include "TranslatorExtensions.h"

namespace {

// The input callback giflib calls. UserData is the pointer given to DGifOpen, so that BMemoryIO
// must live until the GIF is closed.
int ReadBytes(GifFileType* gif, GifByteType* buffer, int length)
{
	auto* source = static_cast<BMemoryIO*>(gif->UserData);
	return int(source->Read(buffer, size_t(length)));
}

void Append(std::vector<uint8>* bytes, const uint8* data, size_t size)
{
	bytes->insert(bytes->end(), data, data + size);
}

}  // namespace

Picture Solid(uint32 width, uint32 height, std::array<uint8, 4> rgba)
{
	Picture picture{width, height, {}};
	for (uint32 i = 0; i < width * height; i++)
		picture.rgba.insert(picture.rgba.end(), rgba.begin(), rgba.end());
	return picture;
}

// Nothing is clipped: the caller keeps x1 and y1 within the picture. In a picture 40 wide, (2, 1)
// starts at byte (40 + 2) * 4 = 168.
void Paint(Picture* picture, uint32 x0, uint32 y0, uint32 x1, uint32 y1, std::array<uint8, 4> rgba)
{
	for (uint32 y = y0; y < y1; y++) {
		for (uint32 x = x0; x < x1; x++)
			std::copy(rgba.begin(), rgba.end(),
				&picture->rgba[(size_t(y) * picture->width + x) * 4]);
	}
}

bool LooksTheSame(const Picture& a, const Picture& b, std::string* where)
{
	if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
		if (where != nullptr)
			*where = "sizes differ";
		return false;
	}
	for (size_t i = 0; i < a.rgba.size(); i += 4) {
		// Two fully transparent pixels match whatever their colours; at any other alpha the three
		// colour bytes must be equal too.
		bool same = a.rgba[i + 3] == b.rgba[i + 3]
			&& (a.rgba[i + 3] == 0 || memcmp(&a.rgba[i], &b.rgba[i], 3) == 0);
		if (!same) {
			if (where != nullptr) {
				// Names the first difference only: in a picture 40 wide, i = 340 is pixel 85,
				// reported as (5, 2).
				size_t pixel = i / 4;
				*where = "pixel (" + std::to_string(pixel % a.width) + ", "
					+ std::to_string(pixel / a.width) + ")";
			}
			return false;
		}
	}
	return true;
}

std::vector<uint8> BitsOf(const Picture& picture)
{
	std::vector<uint8> bytes(kBitmapHeaderSize);
	EncodeBitmapHeader(MakeBitmapHeader(picture.width, picture.height), bytes.data());
	for (size_t i = 0; i < picture.rgba.size(); i += 4) {
		const uint8 pixel[4]
			= {picture.rgba[i + 2], picture.rgba[i + 1], picture.rgba[i], picture.rgba[i + 3]};
		Append(&bytes, pixel, 4);
	}
	return bytes;
}

// Each frame is a chunk with its time followed by a whole bitmap stream with its own header. There
// must be a time for every frame, counted from the start: delays of 10, 20 and 30 are passed as
// 10, 30, 60.
std::vector<uint8> KmedOf(uint32 width, uint32 height, const std::vector<Picture>& frames,
	const std::vector<uint32>& times)
{
	std::vector<uint8> bytes(kKmedHeaderSize);
	EncodeKmedHeader(MakeKmedHeader(width, height, 0, uint32(frames.size())), bytes.data());
	for (size_t i = 0; i < frames.size(); i++) {
		uint8 chunk[kKmedFrameChunkSize];
		EncodeKmedFrameChunk(MakeKmedFrameChunk(times[i]), chunk);
		Append(&bytes, chunk, sizeof(chunk));
		std::vector<uint8> bits = BitsOf(frames[i]);
		Append(&bytes, bits.data(), bits.size());
	}
	return bytes;
}

Translated TranslateWith(const LoadedAddOn& addOn, const std::vector<uint8>& input, uint32 inType,
	uint32 outType, BMessage* extension)
{
	BMemoryIO source(static_cast<const void*>(input.data()), input.size());
	BMallocIO destination;
	translator_info info{};
	info.type = inType;
	Translated result;
	result.status = addOn.Translate(&source, &info, extension, outType, &destination);
	const uint8* data = static_cast<const uint8*>(destination.Buffer());
	// Copied whatever the status, so that a test can check that a refused call wrote nothing.
	result.bytes.assign(data, data + destination.BufferLength());
	return result;
}

// Appends to frames, so pass an empty one. After false it keeps what was read before the fault,
// and times may then be one longer than the other lists.
bool ParseKmed(const std::vector<uint8>& bytes, KmedFrames* frames)
{
	if (bytes.size() < kKmedHeaderSize)
		return false;
	KmedHeader header = DecodeKmedHeader(bytes.data());
	frames->width = header.rowBytes / 4;
	// The bottom edge is inclusive, so 29 gives a height of 30; a result below 0 becomes 0.
	frames->height = uint32(std::max(int64(header.bottom) + 1, int64(0)));
	size_t at = kKmedHeaderSize;
	for (uint32 i = 0; i < header.frameCount; i++) {
		// Compares against the bytes left rather than adding to at. Since at never passes the
		// size, the unsigned subtraction cannot wrap.
		if (bytes.size() - at < kKmedFrameChunkSize + kBitmapHeaderSize)
			return false;
		frames->times.push_back(DecodeKmedFrameChunk(bytes.data() + at).time);
		BitmapHeader bits = DecodeBitmapHeader(bytes.data() + at + kKmedFrameChunkSize);
		at += kKmedFrameChunkSize + kBitmapHeaderSize;
		if (bytes.size() - at < bits.dataSize)
			return false;
		Picture picture;
		picture.width = bits.rowBytes / 4;
		// A rowBytes below 4 gives width 0, and the test for it avoids a division by zero. With
		// rowBytes 160 and dataSize 4800 the picture is 40 by 30.
		picture.height = picture.width == 0 ? 0 : bits.dataSize / bits.rowBytes;
		for (size_t k = 0; k < size_t(picture.width) * picture.height; k++) {
			const uint8* pixel = bytes.data() + at + 4 * k;
			const uint8 rgba[4] = {pixel[2], pixel[1], pixel[0], pixel[3]};
			Append(&picture.rgba, rgba, 4);
		}
		at += bits.dataSize;
		frames->frames.push_back(picture);
		frames->left.push_back(int32(bits.left));
		frames->top.push_back(int32(bits.top));
	}
	// Bytes left over after the last frame make the stream invalid as well.
	return at == bytes.size();
}

GifInfo ReadGifInfo(const std::vector<uint8>& bytes)
{
	GifInfo info;
	BMemoryIO source(static_cast<const void*>(bytes.data()), bytes.size());
	int error = 0;
	GifFileType* gif = DGifOpen(&source, ReadBytes, &error);
	if (gif == nullptr) {
		info.error = error;
		return info;
	}
	if (DGifSlurp(gif) != GIF_OK) {
		// The code is taken from gif before DGifCloseFile frees it.
		info.error = gif->Error;
		DGifCloseFile(gif, &error);
		return info;
	}
	info.width = gif->SWidth;
	info.height = gif->SHeight;
	info.globalColors = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
	for (int i = 0; i < gif->ImageCount; i++) {
		const SavedImage& image = gif->SavedImages[i];
		GifFrame frame;
		frame.left = image.ImageDesc.Left;
		frame.top = image.ImageDesc.Top;
		frame.width = image.ImageDesc.Width;
		frame.height = image.ImageDesc.Height;
		frame.localTable = image.ImageDesc.ColorMap != nullptr;
		frame.colorCount
			= frame.localTable ? image.ImageDesc.ColorMap->ColorCount : info.globalColors;
		for (int b = 0; b < image.ExtensionBlockCount; b++) {
			const ExtensionBlock& block = image.ExtensionBlocks[b];
			// The first byte packs the disposal and the transparency flag: 9 gives disposal 2 with
			// the flag set. The delay is low byte first, so 44 and 1 make 300.
			if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount >= 4) {
				frame.disposal = (block.Bytes[0] >> 2) & 7;
				frame.delay = block.Bytes[1] | block.Bytes[2] << 8;
				frame.transparent = (block.Bytes[0] & 1) ? block.Bytes[3] : -1;
			}
			// The loop count is not in the block with the name but in the one after it, low byte
			// first behind an id byte. Hence the check that block b + 1 exists and has at least 3
			// bytes.
			if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
				&& memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && b + 1 < image.ExtensionBlockCount
				&& image.ExtensionBlocks[b + 1].ByteCount >= 3) {
				const GifByteType* data = image.ExtensionBlocks[b + 1].Bytes;
				info.loop = data[1] | data[2] << 8;
			}
		}
		info.frames.push_back(frame);
	}
	DGifCloseFile(gif, &error);
	return info;
}

Picture DecodeFirstImage(const std::vector<uint8>& bytes)
{
	Picture picture;
	BMemoryIO source(static_cast<const void*>(bytes.data()), bytes.size());
	int error = 0;
	GifFileType* gif = DGifOpen(&source, ReadBytes, &error);
	if (gif == nullptr)
		return picture;
	if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
		// Only the image's own rectangle is decoded; its place on the screen is ignored.
		const SavedImage& image = gif->SavedImages[0];
		const ColorMapObject* map
			= image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
		// No index equals -1, so an image without a transparent colour comes out opaque.
		int transparent = -1;
		for (int b = 0; b < image.ExtensionBlockCount; b++) {
			const ExtensionBlock& block = image.ExtensionBlocks[b];
			if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount >= 4
				&& (block.Bytes[0] & 1))
				transparent = block.Bytes[3];
		}
		picture.width = uint32(image.ImageDesc.Width);
		picture.height = uint32(image.ImageDesc.Height);
		for (size_t k = 0; k < size_t(picture.width) * picture.height; k++) {
			int index = image.RasterBits[k];
			// An index past the end of the table reads as black instead of reading beyond Colors.
			GifColorType color = index < map->ColorCount ? map->Colors[index] : GifColorType{};
			const uint8 rgba[4]
				= {color.Red, color.Green, color.Blue, uint8(index == transparent ? 0 : 255)};
			Append(&picture.rgba, rgba, 4);
		}
	}
	DGifCloseFile(gif, &error);
	return picture;
}

Picture ReadPngFile(const std::string& path)
{
	Picture picture;
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return picture;
	// Set between the two read calls: PNG_IMAGE_SIZE depends on the format, and the finishing call
	// converts the pixels to it, here 4 bytes each.
	image.format = PNG_FORMAT_RGBA;
	std::vector<uint8> pixels(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
		png_image_free(&image);
		return picture;
	}
	// Filled in only once the pixels are read, so a failure at either step leaves width 0.
	picture.width = image.width;
	picture.height = image.height;
	picture.rgba = std::move(pixels);
	return picture;
}

CommandResult RunShell(const std::string& command)
{
	CommandResult result;
	// The pipe carries standard output alone; a command that wants its errors in out adds 2>&1.
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return result;
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		result.out.append(buffer, got);
	int status = pclose(pipe);
	// A command ended by a signal has no exit code and gives -1.
	result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

KmedFrames ComposeBack(const LoadedAddOn& wicket, const std::vector<uint8>& gif)
{
	BMessage message;
	message.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	Translated kmed = TranslateWith(wicket, gif, FourCC("GIF "), FourCC("kmed"), &message);
	KmedFrames frames;
	// gtest's ASSERT macros need a function returning void, so these record the failure and go on.
	// The caller may get few or no frames and should check their count before indexing.
	EXPECT_EQ(kmed.status, B_OK);
	EXPECT_TRUE(ParseKmed(kmed.bytes, &frames));
	return frames;
}
