/*
 * Decodes GIF bytes in memory, renders the output as short text that a test can compare, and
 * writes GIFs through giflib as input for the decoders. Both decode helpers go through one runner
 * that returns the status together with the bytes written. The row order for interlaced images is
 * computed here on its own, and serves both the giflib writer and tests that need an expected
 * order.
 */
#include "GifTestSupport.h"

#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "DataIO.h"
#include "GifToAnimatedBitmap.h"
#include "GifToBitmap.h"

namespace {

// The output is copied even when decoding fails, so a test can check that nothing was written.
Decoded Run(const std::vector<uint8>& gif, status_t (*decode)(BPositionIO*, BPositionIO*))
{
	BMemoryIO source(static_cast<const void*>(gif.data()), gif.size());
	BMallocIO destination;
	Decoded result;
	result.status = decode(&source, &destination);
	const uint8* bytes = static_cast<const uint8*>(destination.Buffer());
	result.out.assign(bytes, bytes + destination.BufferLength());
	return result;
}

// giflib takes any count other than length as a failed write.
int WriteToVector(GifFileType* gif, const GifByteType* bytes, int length)
{
	auto* out = static_cast<std::vector<uint8>*>(gif->UserData);
	out->insert(out->end(), bytes, bytes + length);
	return length;
}

// An empty list gives null, which giflib reads as no map. The number of colours must be a power of
// two, or GifMakeMapObject returns null as well.
ColorMapObject* MakeMap(const std::vector<Rgb>& colors)
{
	if (colors.empty())
		return nullptr;
	std::vector<GifColorType> entries;
	for (const Rgb& color : colors)
		entries.push_back(GifColorType{color.red, color.green, color.blue});
	return GifMakeMapObject(int(entries.size()), entries.data());
}

}  // namespace

Decoded DecodeBits(const std::vector<uint8>& gif)
{
	return Run(gif, GifToBitmap);
}

Decoded DecodeKmed(const std::vector<uint8>& gif)
{
	return Run(gif, GifToAnimatedBitmap);
}

// Stops at the end of the data, so output that is too short yields a shorter text and a failed
// comparison, not a read out of bounds.
std::string Hex(const std::vector<uint8>& data, size_t offset, size_t count)
{
	std::string text;
	for (size_t i = offset; i < offset + count && i < data.size(); i++) {
		char byte[4];
		snprintf(byte, sizeof(byte), "%02X", data[i]);
		if (!text.empty())
			text += ' ';
		text += byte;
	}
	return text;
}

std::string Grid(const std::vector<uint8>& data, size_t offset, uint32 width, uint32 height,
	const std::vector<Rgb>& palette)
{
	static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
	std::string text;
	for (uint32 y = 0; y < height; y++) {
		if (y > 0)
			text += '|';
		for (uint32 x = 0; x < width; x++) {
			// Four bytes a pixel, rows without padding: at offset 32 and width 2, pixel (1, 1)
			// starts at 32 + 4 * 3 = 44.
			size_t at = offset + 4 * (size_t(y) * width + x);
			if (at + 4 > data.size()) {
				text += '!';
				continue;
			}
			uint8 blue = data[at], green = data[at + 1], red = data[at + 2], alpha = data[at + 3];
			// Must come before the alpha test below, which would otherwise show these pixels as T;
			// T means transparent with a colour left in it.
			if (blue == 0 && green == 0 && red == 0 && alpha == 0) {
				text += '.';
				continue;
			}
			if (alpha == 0) {
				text += 'T';
				continue;
			}
			char c = '?';
			// The first matching entry wins, so a duplicate colour shows its lowest index; 36 is
			// the number of digits there are.
			for (size_t i = 0; i < palette.size() && i < 36; i++) {
				if (alpha == 255 && palette[i].red == red && palette[i].green == green
					&& palette[i].blue == blue) {
					c = kDigits[i];
					break;
				}
			}
			text += c;
		}
	}
	return text;
}

std::vector<uint32> InterlacedRows(uint32 height)
{
	std::vector<uint32> rows;
	for (uint32 y = 0; y < height; y += 8)
		rows.push_back(y);
	for (uint32 y = 4; y < height; y += 8)
		rows.push_back(y);
	for (uint32 y = 2; y < height; y += 4)
		rows.push_back(y);
	for (uint32 y = 1; y < height; y += 2)
		rows.push_back(y);
	return rows;
}

std::vector<uint8> WriteWithGiflib(uint16 width, uint16 height, const std::vector<Rgb>& globalMap,
	const std::vector<GiflibFrame>& frames, uint8 background)
{
	std::vector<uint8> out;
	int error = 0;
	GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
	if (gif == nullptr) {
		ADD_FAILURE() << "EGifOpen failed: " << error;
		return out;
	}
	// Has to precede the screen descriptor, since giflib writes the version along with it.
	EGifSetGifVersion(gif, true);
	ColorMapObject* global = MakeMap(globalMap);
	bool ok = EGifPutScreenDesc(gif, width, height, 8, background, global) == GIF_OK;
	for (const GiflibFrame& frame : frames) {
		// A negative value means unset; with both unset the frame gets no control block.
		if (frame.delay >= 0 || frame.transparentIndex >= 0) {
			GraphicsControlBlock control{};
			control.DisposalMode = DISPOSAL_UNSPECIFIED;
			control.DelayTime = frame.delay >= 0 ? frame.delay : 0;
			control.TransparentColor
				= frame.transparentIndex >= 0 ? frame.transparentIndex : NO_TRANSPARENT_COLOR;
			GifByteType bytes[4];
			size_t length = EGifGCBToExtension(&control, bytes);
			ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), bytes) == GIF_OK;
		}
		ColorMapObject* local = MakeMap(frame.localMap);
		ok = ok
			&& EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height,
				   frame.interlaced, local)
				== GIF_OK;
		// giflib keeps its own copy of the map, so this one is freed here.
		GifFreeMapObject(local);
		std::vector<uint32> order;
		for (uint32 y = 0; y < frame.height; y++)
			order.push_back(y);
		if (frame.interlaced)
			order = InterlacedRows(frame.height);
		std::vector<GifPixelType> row(frame.width);
		// The raster is in display order, but giflib expects rows in the order they are stored.
		for (uint32 y : order) {
			// EGifPutLine masks the row in place: hand it a copy.
			memcpy(row.data(), frame.raster.data() + size_t(y) * frame.width, frame.width);
			ok = ok && EGifPutLine(gif, row.data(), frame.width) == GIF_OK;
		}
	}
	if (!ok)
		ADD_FAILURE() << "giflib refused to write: " << gif->Error;
	// Closing writes the trailer into out and frees gif, so gif->Error has to be read before this.
	if (EGifCloseFile(gif, &error) != GIF_OK)
		ADD_FAILURE() << "EGifCloseFile failed: " << error;
	GifFreeMapObject(global);
	return out;
}
