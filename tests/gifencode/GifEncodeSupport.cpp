/*
 * Builds bitmap streams for the encoder and decodes the GIFs it writes, so that tests can compare
 * colours and indices. A stream is a big-endian header followed by pixels as blue, green, red,
 * alpha bytes. For decoding, giflib pulls the file out of memory through ReadMemory. SlurpGif has
 * giflib decode the whole file in one call, while StoredRows walks the records itself to keep the
 * rows' stored order.
 */
#include "GifEncodeSupport.h"

#include <cstring>
#include <gif_lib.h>

#include "ByteOrder.h"
#include "TypeConstants.h"

namespace {

// Shifting puts the most significant byte first on any host: 0x2008 is appended as 00 00 20 08.
void PutWord(std::vector<uint8>& bytes, uint32 value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		bytes.push_back(uint8(value >> shift));
}

void PutFloat(std::vector<uint8>& bytes, float value)
{
	// Going through an integer gives the float the same byte order: 3.0 is 0x40400000, appended as
	// 40 40 00 00.
	uint32 word;
	memcpy(&word, &value, 4);
	PutWord(bytes, word);
}

// The vector is borrowed and must outlive the giflib handle reading from it; position never passes
// its size.
struct MemoryInput {
	const std::vector<uint8>* bytes;
	size_t position = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* buffer, int length)
{
	auto* input = static_cast<MemoryInput*>(gif->UserData);
	// At the end of the data the count falls short instead of reading past it: with 4 bytes left,
	// a request for 10 returns 4, which giflib takes as a failed read.
	size_t count = std::min(size_t(length), input->bytes->size() - input->position);
	memcpy(buffer, input->bytes->data() + input->position, count);
	input->position += count;
	return int(count);
}

}  // namespace

std::vector<uint8> MakeBitsHeader(float left, float top, float right, float bottom, uint32 rowBytes,
	uint32 colorSpace, uint32 dataSize)
{
	std::vector<uint8> bytes;
	PutWord(bytes, 0x62697473);
	PutFloat(bytes, left);
	PutFloat(bytes, top);
	PutFloat(bytes, right);
	PutFloat(bytes, bottom);
	PutWord(bytes, rowBytes);
	PutWord(bytes, colorSpace);
	PutWord(bytes, dataSize);
	return bytes;
}

std::vector<uint8> MakeBits(uint32 width, uint32 height, const std::vector<Rgba>& pixels,
	uint32 colorSpace, uint32 rowBytes)
{
	if (rowBytes == 0)
		rowBytes = 4 * width;
	// Bounds are inclusive, so width 4 gives right 3; the data size counts row padding too.
	std::vector<uint8> bytes = MakeBitsHeader(0, 0, float(width) - 1, float(height) - 1, rowBytes,
		colorSpace, rowBytes * height);
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			// at() throws when the caller gives fewer than width x height pixels.
			const Rgba& pixel = pixels.at(y * width + x);
			bytes.insert(bytes.end(), {pixel.blue, pixel.green, pixel.red, pixel.alpha});
		}
		// rowBytes must be at least 4 * width, as the difference is unsigned: width 3 with
		// rowBytes 16 adds 4 bytes.
		bytes.insert(bytes.end(), rowBytes - 4 * width, 0xEE);
	}
	return bytes;
}

std::vector<Rgba> Fill(uint32 width, uint32 height, Rgba color)
{
	return std::vector<Rgba>(size_t(width) * height, color);
}

SlurpedGif SlurpGif(const std::vector<uint8>& bytes)
{
	SlurpedGif result;
	MemoryInput input{&bytes};
	int error = 0;
	GifFileType* gif = DGifOpen(&input, ReadMemory, &error);
	if (gif == nullptr) {
		result.error = error;
		return result;
	}
	if (DGifSlurp(gif) != GIF_OK) {
		// Copied before the close, which frees gif.
		result.error = gif->Error;
		DGifCloseFile(gif, &error);
		return result;
	}
	result.width = gif->SWidth;
	result.height = gif->SHeight;
	result.imageCount = gif->ImageCount;
	if (gif->SColorMap != nullptr) {
		for (int i = 0; i < gif->SColorMap->ColorCount; i++) {
			const GifColorType& color = gif->SColorMap->Colors[i];
			result.colors.push_back(Rgba{color.Red, color.Green, color.Blue});
		}
	}
	if (gif->ImageCount > 0) {
		const SavedImage& image = gif->SavedImages[0];
		result.interlaced = image.ImageDesc.Interlace;
		result.imageWidth = image.ImageDesc.Width;
		result.imageHeight = image.ImageDesc.Height;
		for (int i = 0; i < image.ExtensionBlockCount; i++) {
			const ExtensionBlock& block = image.ExtensionBlocks[i];
			if (block.Function == GRAPHICS_EXT_FUNC_CODE) {
				result.hasControl = true;
				result.control.assign(block.Bytes, block.Bytes + block.ByteCount);
			}
		}
		for (int y = 0; y < result.imageHeight; y++) {
			const GifByteType* row = image.RasterBits + size_t(y) * result.imageWidth;
			result.rows.emplace_back(row, row + result.imageWidth);
		}
	}
	DGifCloseFile(gif, &error);
	return result;
}

// Rows come as far as the file could be read, so a failure gives a shorter or empty list. An
// interlaced image 8 rows high yields its rows in the order 0, 4, 2, 6, 1, 3, 5, 7.
std::vector<std::vector<uint8>> StoredRows(const std::vector<uint8>& bytes)
{
	std::vector<std::vector<uint8>> rows;
	MemoryInput input{&bytes};
	int error = 0;
	GifFileType* gif = DGifOpen(&input, ReadMemory, &error);
	if (gif == nullptr)
		return rows;
	GifRecordType type;
	while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
		if (type == EXTENSION_RECORD_TYPE) {
			int code;
			GifByteType* block;
			if (DGifGetExtension(gif, &code, &block) != GIF_OK)
				break;
			// The extension's sub-blocks have to be read to their end before the next record type
			// can be read.
			while (block != nullptr) {
				if (DGifGetExtensionNext(gif, &block) != GIF_OK)
					break;
			}
		} else if (type == IMAGE_DESC_RECORD_TYPE) {
			if (DGifGetImageDesc(gif) != GIF_OK)
				break;
			int width = gif->Image.Width;
			for (int y = 0; y < gif->Image.Height; y++) {
				std::vector<uint8> row(static_cast<size_t>(width), 0);
				if (DGifGetLine(gif, row.data(), width) != GIF_OK)
					break;
				rows.push_back(row);
			}
			break;
		}
	}
	DGifCloseFile(gif, &error);
	return rows;
}

std::string IndexGrid(const std::vector<std::vector<uint8>>& rows)
{
	std::string text;
	for (const std::vector<uint8>& row : rows) {
		for (size_t x = 0; x < row.size(); x++)
			text += (x > 0 ? " " : "") + std::to_string(row[x]);
		text += "\n";
	}
	return text;
}

// An unset field leaves its key out, so the add-on's own setting applies; dither set to false
// still adds the key.
BMessage MakeExtension(const Overrides& overrides)
{
	BMessage message;
	if (overrides.palette)
		message.AddInt32("palette", *overrides.palette);
	if (overrides.transparency)
		message.AddInt32("transparency", *overrides.transparency);
	if (overrides.threshold)
		message.AddInt32("threshold", *overrides.threshold);
	if (overrides.dither)
		message.AddBool("dither", *overrides.dither);
	if (overrides.interlace)
		message.AddBool("interlace", *overrides.interlace);
	if (overrides.chromakey) {
		const Rgba& color = *overrides.chromakey;
		const uint8 key[4] = {color.red, color.green, color.blue, color.alpha};
		message.AddData("chromakey", B_RGB_COLOR_TYPE, key, 4);
	}
	return message;
}
