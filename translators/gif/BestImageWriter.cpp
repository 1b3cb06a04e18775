/*
 * Turns one bitmap into a single-image GIF in two stages. The first gathers all pixels and, if
 * needed, a transparency mask, then reduces them to a colour table and one index per pixel. The
 * second hands that result to the still optimizer or makes the giflib calls itself, in the order
 * of the file's blocks: screen, control block, image descriptor, rows. A failure at any step ends
 * the work and tells the caller whether the status or the writer's own error counts.
 */
#include "BestImageWriter.h"

#include <cstring>
#include <new>
#include <vector>

#include "BestQuantizer.h"
#include "BitmapRowReader.h"
#include "GifInterlace.h"
#include "GifTransparency.h"
#include "StillOptimizer.h"

namespace {

GifWriteResult Failed(status_t status)
{
	return GifWriteResult{status, false};
}

GifWriteResult GiflibFailed(GifWriter& writer)
{
	writer.NoteFailure();
	return GifWriteResult{B_ERROR, true};
}

}  // namespace

// The map borrows the vector's storage, so the vector must outlive it and not be resized
// meanwhile. The bit count is the smallest whose power of two reaches the entry count: 16 entries
// give 4, and 2 give 1.
ColorMapObject ColorTableOf(std::vector<GifColorType>& colors)
{
	ColorMapObject map{};
	map.ColorCount = int(colors.size());
	int bits = 1;
	while ((1 << bits) < map.ColorCount)
		bits++;
	map.BitsPerPixel = bits;
	map.SortFlag = false;
	map.Colors = colors.data();
	return map;
}

GifWriteResult WriteBestImage(GifWriter& writer, const GifSettings& settings,
	const GifExtraSettings& extra, BPositionIO* source, const BitmapExtent& extent, uint32 rowBytes)
{
	const uint32 width = extent.width;
	const uint32 height = extent.height;
	const size_t rowPixelBytes = size_t(width) * 4;
	// An unknown mode counts as transparency here too, so it also gets a mask, a transparent entry
	// and a control block.
	const bool transparency = Transparency(settings.transparency) != Transparency::None;

	// The image grows with the rows really read: a header's claim alone
	// never sizes it.
	BitmapRowReader rows(source, width, rowBytes);
	if (rows.InitCheck() != B_OK)
		return Failed(B_NO_MEMORY);
	std::vector<uint8> pixels;
	std::vector<uint8> mask;
	try {
		for (uint32 y = 0; y < height; y++) {
			if (status_t status = rows.ReadRow(); status != B_OK)
				return Failed(status);
			const uint8* row = rows.Pixels();
			pixels.insert(pixels.end(), row, row + rowPixelBytes);
			if (transparency) {
				for (uint32 x = 0; x < width; x++)
					mask.push_back(IsTransparentPixel(settings, row + 4 * size_t(x)) ? 1 : 0);
			}
		}
	} catch (const std::bad_alloc&) {
		return Failed(B_NO_MEMORY);
	}

	BestOptions options;
	options.dither = settings.dither != 0;
	options.speed = extra.speed;
	options.threads = extra.threads;
	options.transparentEntry = transparency;
	options.maxColors = extra.colors;
	QuantizedImage image;
	if (status_t status = QuantizeBest(pixels.data(), rowPixelBytes, width, height,
			transparency ? mask.data() : nullptr, options, &image);
		status != B_OK)
		return Failed(status);
	// Assigning an empty vector gives the memory back before encoding; only the indices are needed
	// from here on.
	pixels = std::vector<uint8>();
	// With an unknown mode every pixel becomes index 0, whatever the quantizer chose.
	if (!IsKnownTransparency(settings.transparency))
		std::fill(image.indices.begin(), image.indices.end(), 0);

	if (extra.optimize > kOptimizeNone) {
		StillImage still;
		still.colors = std::move(image.colors);
		still.indices = std::move(image.indices);
		still.transparentIndex = transparency ? image.transparentIndex : -1;
		return WriteOptimizedStill(writer, width, height, settings.interlace != 0, extra.optimize,
			still);
	}

	GifFileType* gif = writer.Handle();
	// The version goes out with the screen descriptor, so it must be set first; control blocks
	// need GIF89a.
	EGifSetGifVersion(gif, true);
	ColorMapObject table = ColorTableOf(image.colors);
	if (EGifPutScreenDesc(gif, int(width), int(height), 8, 0, &table) != GIF_OK || writer.Failed())
		return GiflibFailed(writer);
	if (transparency) {
		const GifByteType control[4] = {0x01, 0x00, 0x00, GifByteType(image.transparentIndex)};
		if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK || writer.Failed())
			return GiflibFailed(writer);
	}
	const bool interlace = settings.interlace != 0;
	if (EGifPutImageDesc(gif, 0, 0, int(width), int(height), interlace, nullptr) != GIF_OK
		|| writer.Failed())
		return GiflibFailed(writer);
	writer.StartImageData(transparency ? image.transparentIndex : -1);
	// The rows are masked in place as giflib masks them; they are ours to
	// lose.
	auto putRow
		= [&](uint32 y) { return writer.PutLine(image.indices.data() + size_t(y) * width, width); };
	if (!interlace) {
		for (uint32 y = 0; y < height; y++) {
			if (!putRow(y))
				return GiflibFailed(writer);
		}
	} else {
		// A pass that starts at or beyond the height writes no rows.
		for (const GifInterlacePass& pass : kGifInterlacePass) {
			for (uint32 y = pass.start; y < height; y += pass.step) {
				if (!putRow(y))
					return GiflibFailed(writer);
			}
		}
	}
	return GifWriteResult{};
}
