// A GIF written by the GIF add-on from a bitmap stream, read back by giflib:
// the bitmap's size, one image, every colour index within its colour map.
#ifndef GIF_CHECKS_H
#define GIF_CHECKS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gif_lib.h>
#include <vector>

#include "BitmapStreamFormat.h"
#include "FuzzSupport.h"

// Read cursor that giflib hands back through UserData. It borrows the vector, so the CaptureIO
// must outlive the gif handle. offset never passes the vector's size, which keeps the subtraction
// in ReadGifMemory from wrapping.
struct GifMemoryInput {
	const std::vector<uint8>* bytes;
	size_t offset;
};

// Returns fewer bytes than asked at the end: with 10 left and 16 wanted it gives 10, then 0.
// giflib takes a short read as an error, so a truncated GIF fails to open or slurp.
inline int ReadGifMemory(GifFileType* gif, GifByteType* buffer, int size)
{
	auto* input = static_cast<GifMemoryInput*>(gif->UserData);
	size_t count = std::min(size_t(size), input->bytes->size() - input->offset);
	if (count > 0)
		memcpy(buffer, input->bytes->data() + input->offset, count);
	input->offset += count;
	return int(count);
}

inline void CheckGifReadsBack(const uint8* data, size_t size, const CaptureIO& gifOutput)
{
	if (size < kBitmapHeaderSize || !gifOutput.Whole())
		return;
	BitmapHeader header = DecodeBitmapHeader(data);
	// Edges are inclusive, so 0 to 2 gives 3 columns. A NaN edge fails the negated comparison
	// below and returns before any cast to int.
	double width = std::ceil(double(header.right) - double(header.left)) + 1;
	double height = std::ceil(double(header.bottom) - double(header.top)) + 1;
	// giflib holds the whole raster: only images the limits allow are read.
	if (!(width * height <= double(kFuzzMaxPixels)))
		return;

	GifMemoryInput input{&gifOutput.Bytes(), 0};
	int error = 0;
	GifFileType* gif = DGifOpen(&input, ReadGifMemory, &error);
	if (!FuzzCheck(gif != nullptr, "giflib cannot open the GIF written"))
		return;
	bool slurped = DGifSlurp(gif) == GIF_OK;
	if (FuzzCheck(slurped, "giflib cannot read the GIF written")
		&& FuzzCheck(gif->SWidth == int(width) && gif->SHeight == int(height)
				&& gif->ImageCount == 1,
			"the GIF written has another size or image count")) {
		const SavedImage& image = gif->SavedImages[0];
		// An image's local colour map takes precedence over the screen's.
		const ColorMapObject* map
			= image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
		if (FuzzCheck(map != nullptr && image.ImageDesc.Width == int(width)
					&& image.ImageDesc.Height == int(height),
				"the GIF written has no colour map or another image size")) {
			size_t pixels = size_t(width) * size_t(height);
			for (size_t i = 0; i < pixels; i++) {
				// With 4 colours, indices 0 to 3 pass. Breaking, not returning, still reaches
				// DGifCloseFile and reports once.
				if (!FuzzCheck(image.RasterBits[i] < map->ColorCount,
						"the GIF written has an index beyond its colour map"))
					break;
			}
		}
	}
	DGifCloseFile(gif, &error);
}

#endif
