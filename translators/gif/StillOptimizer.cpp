/*
 * Cuts a still image's colour table down to what its pixels need, then sends the image through the
 * writer. Compacting has to come first, because the table's bit depth feeds the trial encodings
 * and the table goes out with the screen descriptor. The trials walk the rows in the same order as
 * the real write but only count bytes, so they pick the clear policy before any output is made.
 */
#include "StillOptimizer.h"

#include <algorithm>
#include <memory>
#include <new>

#include "GifInterlace.h"
#include "OptimizeLevel.h"

namespace {

// Below this many pixels the code table never fills.
constexpr size_t kFewestToFill = 4000;

GifWriteResult Failed(GifWriter& writer)
{
	writer.NoteFailure();
	return GifWriteResult{B_ERROR, true};
}

// Takes the place of real output: it adds up the block lengths and returns the full length, as a
// function that wrote everything would.
int CountingWrite(void* total, const uint8*, int length)
{
	*static_cast<size_t*>(total) += size_t(length);
	return length;
}

uint32 ColorKey(const GifColorType& color)
{
	return uint32(color.Red) << 16 | uint32(color.Green) << 8 | color.Blue;
}

// The table of the used entries, each colour once and the transparent entry
// apart; the indices remapped to it.
void Compact(StillImage* image)
{
	// Both arrays are subscripted by colour number as well as by pixel index, so the image may
	// hold at most 256 colours.
	std::vector<uint8> used(256, 0);
	for (uint8 index : image->indices)
		used[index] = 1;
	std::vector<int> newIndex(256, -1);
	std::vector<GifColorType> colors;
	const bool transparentUsed = image->transparentIndex >= 0 && used[image->transparentIndex];
	for (size_t index = 0; index < image->colors.size(); index++) {
		if (!used[index])
			continue;
		// The transparent entry skips the search, and the search skips it, so an opaque pixel of
		// the same colour doesn't turn transparent. With red, blue, red all used and opaque, the
		// new numbers are 0, 1, 0.
		if (int(index) != image->transparentIndex) {
			const uint32 key = ColorKey(image->colors[index]);
			for (size_t other = 0; other < index; other++) {
				if (newIndex[other] >= 0 && int(other) != image->transparentIndex
					&& ColorKey(image->colors[other]) == key) {
					newIndex[index] = newIndex[other];
					break;
				}
			}
		}
		if (newIndex[index] < 0) {
			newIndex[index] = int(colors.size());
			colors.push_back(image->colors[index]);
		}
	}
	// Five colours give a table of 8, one colour a table of 2; the black padding is named by no
	// pixel.
	size_t entries = 2;
	while (entries < colors.size())
		entries *= 2;
	colors.resize(entries, GifColorType{0, 0, 0});
	// An index beyond the old colours has no new number (-1) and becomes 0 instead of wrapping to
	// 255.
	for (uint8& index : image->indices)
		index = uint8(std::max(newIndex[index], 0));
	image->transparentIndex = transparentUsed ? newIndex[image->transparentIndex] : -1;
	image->colors = std::move(colors);
}

}  // namespace

GifWriteResult WriteOptimizedStill(GifWriter& writer, uint32 width, uint32 height, bool interlace,
	int32 level, StillImage& image)
{
	Compact(&image);
	ColorMapObject table = ColorTableOf(image.colors);

	// The rows in the order they are written, for the sizes of level 3.
	auto order = [&](auto&& use) {
		if (!interlace) {
			for (uint32 y = 0; y < height; y++) {
				if (!use(y))
					return false;
			}
			return true;
		}
		for (const GifInterlacePass& pass : kGifInterlacePass) {
			for (uint32 y = pass.start; y < height; y += pass.step) {
				if (!use(y))
					return false;
			}
		}
		return true;
	};
	GifLzwEncoder::ClearPolicy policy = GifLzwEncoder::ClearPolicy::kWhenFull;
	if (level >= kOptimizeResets && image.indices.size() >= kFewestToFill) {
		// If either allocation fails the trial is skipped and kWhenFull stands; the image is still
		// written.
		std::unique_ptr<GifLzwEncoder> encoder(new (std::nothrow) GifLzwEncoder);
		std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[width]);
		if (encoder && row) {
			size_t sizes[2] = {0, 0};
			const GifLzwEncoder::ClearPolicy policies[2]
				= {GifLzwEncoder::ClearPolicy::kWhenFull, GifLzwEncoder::ClearPolicy::kWhenItPays};
			for (int k = 0; k < 2; k++) {
				encoder->Start(table.BitsPerPixel, image.indices.size(), CountingWrite, &sizes[k],
					policies[k]);
				order([&](uint32 y) {
					std::copy_n(image.indices.data() + size_t(y) * width, width, row.get());
					return encoder->PutPixels(row.get(), width) == 0;
				});
			}
			// A tie keeps kWhenFull.
			if (sizes[1] < sizes[0])
				policy = policies[1];
		}
	}

	GifFileType* gif = writer.Handle();
	// The graphic control extension belongs to GIF89a, and the version goes out with the screen
	// descriptor, so it is chosen before that call.
	EGifSetGifVersion(gif, true);
	if (EGifPutScreenDesc(gif, int(width), int(height), 8, 0, &table) != GIF_OK || writer.Failed())
		return Failed(writer);
	if (image.transparentIndex >= 0) {
		const GifByteType control[4] = {0x01, 0x00, 0x00, GifByteType(image.transparentIndex)};
		if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK || writer.Failed())
			return Failed(writer);
	}
	// No local colour map is given, so the indices refer to the table in the screen descriptor.
	if (EGifPutImageDesc(gif, 0, 0, int(width), int(height), interlace, nullptr) != GIF_OK
		|| writer.Failed())
		return Failed(writer);
	writer.StartImageData(image.transparentIndex, policy);
	if (!order([&](uint32 y) {
			return writer.PutLine(image.indices.data() + size_t(y) * width, width);
		}))
		return Failed(writer);
	return GifWriteResult{};
}
