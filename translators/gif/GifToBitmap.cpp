// Every image of the file is painted onto one canvas the size of the logical
// screen, in file order, as its rows are decoded; the bitmap is written only
// once the whole file has been read, so a file that turns out bad leaves the
// output untouched.
//
// Status of each outcome:
//   not a GIF, or its header cut short        B_ILLEGAL_DATA, nothing written
//   the rest cut short (trailer missing too)  B_ILLEGAL_DATA, nothing written
//   malformed (wrong record, defective data)  B_NO_TRANSLATOR, nothing written
//   an image of width or height 0             B_NO_TRANSLATOR, nothing written
//   4 x width x height beyond 32 bits         B_NO_MEMORY, nothing written
//   the screen or an image over the host's pixel limit, more images than
//   its frame limit                           B_LIMIT_REACHED, nothing written
//   the header Write fails                    that status
//   no canvas to be had                       B_NO_MEMORY, the header written
//   the canvas Write fails                    that status, the header written
//   an image without any colour map           not painted, no error
//   pixels beyond the screen                  not painted, no error
//   a file without images                     B_OK, an all-zero canvas
#include "GifToBitmap.h"

#include <algorithm>

#include "BitmapHeader.h"
#include "Checked.h"
#include "FrameLimit.h"
#include "GifImageReader.h"
#include "GifPixelBuffer.h"
#include "GifRowOrder.h"
#include "PixelLimit.h"

namespace {

// Paints one image's rows as they are decoded; with no canvas (or no colour
// map) the rows are only read.
status_t PaintImage(GifImageReader& reader, const GifImage& image, GifPixelBuffer& buffer,
	uint32 screenWidth, uint32 screenHeight)
{
	uint8* canvas = buffer.Bits();
	const ColorMapObject* map = image.colorMap;
	bool paint = canvas != nullptr && map != nullptr && image.left < screenWidth;
	GifPalette palette(map != nullptr ? map->Colors : nullptr, map != nullptr ? map->ColorCount : 0,
		image.control.transparentIndex, image.index == 0);
	// Columns beyond the screen are decoded but not painted.
	uint32 columns = paint ? std::min(image.width, screenWidth - image.left) : 0;
	size_t rowBytes = 4 * size_t(screenWidth);

	GifRowOrder order(image.height, image.interlaced);
	for (uint32 k = 0; k < image.height; k++) {
		const uint8* row;
		if (status_t status = reader.ReadRow(&row); status != B_OK)
			return status;
		uint32 y = image.top + order.Next();
		if (paint && y < screenHeight) {
			size_t start = y * rowBytes + 4 * size_t(image.left);
			buffer.Reach(start + 4 * size_t(columns));
			palette.PaintRow(row, columns, canvas + start);
		}
	}
	return B_OK;
}

}  // namespace

status_t GifToBitmapWithLimits(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* settings)
{
	GifImageReader reader;
	if (status_t status = reader.Open(inSource); status != B_OK)
		return status;

	uint32 width = reader.ScreenWidth();
	uint32 height = reader.ScreenHeight();
	if (ExceedsPixelLimit(settings, width, height))
		return B_LIMIT_REACHED;
	uint32 dataSize = 0;
	bool fits = CheckedMul<uint32>(4, width, height, &dataSize);

	GifPixelBuffer canvas;
	for (;;) {
		GifImage image;
		bool found;
		if (status_t status = reader.NextImage(&image, &found); status != B_OK)
			return status;
		if (!found)
			break;
		if (ExceedsPixelLimit(settings, image.width, image.height)
			|| ExceedsFrameLimit(settings, uint64(image.index) + 1))
			return B_LIMIT_REACHED;
		if (fits && !canvas.Tried())
			canvas.Obtain(dataSize);
		if (status_t status = PaintImage(reader, image, canvas, width, height); status != B_OK)
			return status;
	}

	if (!fits)
		return B_NO_MEMORY;
	if (status_t status = WriteBitmapHeader(outDestination, MakeBitmapHeader(width, height));
		status != B_OK)
		return status;
	if (!canvas.Tried())
		canvas.Obtain(dataSize);
	if (canvas.Bits() == nullptr)
		return B_NO_MEMORY;
	ssize_t written = outDestination->Write(canvas.Bits(), dataSize);
	return written < 0 ? status_t(written) : B_OK;
}

status_t GifToBitmap(BPositionIO* inSource, BPositionIO* outDestination)
{
	return GifToBitmapWithLimits(inSource, outDestination, nullptr);
}
