// How the area of a picture becomes one image of an animated GIF: its
// colour table (the global palette's, or one of its own) and its indices,
// with the pixels that do not change coded transparent where that is smaller.
#ifndef ANIMATION_IMAGE_CODER_H
#define ANIMATION_IMAGE_CODER_H

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <gif_lib.h>

#include "AnimationPicture.h"
#include "BestQuantizer.h"
#include "DataIO.h"
#include "GifExtraSettings.h"
#include "GifLzwEncoder.h"
#include "GifLzwSize.h"
#include "GifSettings.h"
#include "LossyPixels.h"
#include "OptimizedMapper.h"

// One image of the file, ready to be written.
struct CodedImage {
	Area area;
	uint8 disposal = 1;
	uint16 delay = 0;
	int transparentIndex = -1;  // named in the graphic control block when used
	bool usesTransparent = false;
	std::vector<GifColorType> localColors;  // empty: the global table
	std::vector<uint8> indices;  // area.Width() x area.Height()
	bool exact = true;  // every colour kept
	GifLzwEncoder::ClearPolicy clearPolicy = GifLzwEncoder::ClearPolicy::kWhenFull;
	bool control = true;  // a graphic control block before the image
	// With the global table: the LZW code size when smaller than the
	// table's (every index below 2 to its power), 0 for the table's.
	int codeBits = 0;
};

// Codes the area of a picture: its colour table and indices. Pixels whose
// unchanged flag is set may be coded as transparent.
class ImageCoder {
public:
	ImageCoder(const GifSettings& settings, const GifExtraSettings& extra,
		const ColorMapper* globalMapper) :
		fSettings(settings),
		fExtra(extra),
		fMapper(globalMapper),
		fNear(globalMapper, extra.lossy)
	{
	}

	// B_OK or B_NO_MEMORY.
	status_t Init()
	{
		fSizer.reset(new (std::nothrow) LzwSizer);
		return fSizer ? B_OK : B_NO_MEMORY;
	}

	status_t Code(const Screen& screen, const Picture& picture, const Picture& base, bool mayLeave,
		CodedImage* image) const
	{
		const Area& area = image->area;
		const uint32 width = area.Width();
		const uint32 height = area.Height();
		const size_t count = size_t(width) * height;
		std::vector<uint8> unchanged(count, 0);
		std::vector<uint8> transparent(count, 0);
		bool anyTransparent = false;
		bool anyUnchanged = false;
		for (uint32 y = 0; y < height; y++) {
			const uint32* row = picture.data() + size_t(area.y0 + y) * screen.width + area.x0;
			const uint32* below = base.data() + size_t(area.y0 + y) * screen.width + area.x0;
			for (uint32 x = 0; x < width; x++) {
				size_t i = size_t(y) * width + x;
				if (row[x] == 0) {
					transparent[i] = 1;
					anyTransparent = true;
				} else if (mayLeave && fNear.Near(row[x], below[x])) {
					unchanged[i] = 1;
					anyUnchanged = true;
				}
			}
		}

		if (fMapper != nullptr) {
			image->transparentIndex = fMapper->fTransparentIndex;
			image->indices.resize(count);
			for (uint32 y = 0; y < height; y++) {
				const uint32* row = picture.data() + size_t(area.y0 + y) * screen.width + area.x0;
				for (uint32 x = 0; x < width; x++) {
					size_t i = size_t(y) * width + x;
					image->indices[i]
						= transparent[i] ? uint8(image->transparentIndex) : uint8(row[x] & 0xFF);
				}
			}
			image->usesTransparent = anyTransparent;
			if (anyUnchanged)
				_LeaveWhereSmaller(unchanged, image);
			return B_OK;
		}

		// Two codings with tables of their own: every opaque pixel drawn, or
		// only those that change, the others left transparent, with a table
		// of the changed pixels' colours alone. The smaller file wins.
		CodedImage drawn;
		drawn.area = area;
		if (status_t status = _CodeOwnTable(screen, picture, transparent, anyTransparent, &drawn);
			status != B_OK)
			return status;
		drawn.usesTransparent = anyTransparent;
		if (anyUnchanged) {
			std::vector<uint8> hidden = transparent;
			size_t left = 0;
			for (size_t i = 0; i < count; i++) {
				hidden[i] |= unchanged[i];
				left += unchanged[i];
			}
			CodedImage leaving;
			leaving.area = area;
			if (status_t status = _CodeOwnTable(screen, picture, hidden, true, &leaving);
				status != B_OK)
				return status;
			leaving.usesTransparent = true;
			// Never a loss of colours for a smaller file. With at least half
			// the pixels unchanged, leaving them is smaller without counting:
			// one long run of one index against as many pixels of colour.
			if ((leaving.exact || !drawn.exact)
				&& (2 * left >= count || CodedBytes(leaving) < CodedBytes(drawn)))
				drawn = std::move(leaving);
		}
		image->localColors = std::move(drawn.localColors);
		image->indices = std::move(drawn.indices);
		image->transparentIndex = drawn.transparentIndex;
		image->usesTransparent = drawn.usesTransparent;
		return B_OK;
	}

private:
	// About the bytes an image takes: its table and its LZW codes.
	size_t CodedBytes(const CodedImage& image) const
	{
		int colors = image.localColors.empty() ? 256 : int(image.localColors.size());
		return 3 * image.localColors.size()
			+ fSizer->CodeBits(image.indices.data(), image.indices.size(), LzwMinCodeSize(colors))
			/ 8;
	}

	// A table of the colours of the area's pixels that are not masked; the
	// masked ones take the transparent entry, which is made when wanted.
	status_t _CodeOwnTable(const Screen& screen, const Picture& picture,
		const std::vector<uint8>& transparent, bool transparentEntry, CodedImage* image) const
	{
		const Area& area = image->area;
		const uint32 width = area.Width();
		const uint32 height = area.Height();
		std::vector<uint8> pixels(size_t(width) * height * 4);
		for (uint32 y = 0; y < height; y++) {
			const uint32* row = picture.data() + size_t(area.y0 + y) * screen.width + area.x0;
			uint8* out = pixels.data() + size_t(y) * width * 4;
			for (uint32 x = 0; x < width; x++, out += 4) {
				out[0] = uint8(row[x]);
				out[1] = uint8(row[x] >> 8);
				out[2] = uint8(row[x] >> 16);
				out[3] = 255;
			}
		}
		const bool best = Palette(fSettings.palette) == Palette::Best;
		BestOptions options;
		options.dither = best && fSettings.dither != 0;
		options.speed = fExtra.speed;
		options.threads = fExtra.threads;
		options.transparentEntry = transparentEntry;
		options.maxColors = fExtra.colors;
		options.exactOnly = true;
		QuantizedImage quantized;
		status_t status = QuantizeBest(pixels.data(), size_t(width) * 4, width, height,
			transparent.data(), options, &quantized);
		if (status == B_OK && !quantized.exact) {
			if (best) {
				options.exactOnly = false;
				status = QuantizeBest(pixels.data(), size_t(width) * 4, width, height,
					transparent.data(), options, &quantized);
			} else {
				return _CodeOptimized(pixels, transparent, options.transparentEntry, image);
			}
		}
		if (status != B_OK)
			return status;
		image->localColors = std::move(quantized.colors);
		image->indices = std::move(quantized.indices);
		image->transparentIndex = quantized.transparentIndex;
		image->exact = quantized.exact;
		return B_OK;
	}

	// More colours than a table holds, "Optimized": the optimized mapper over
	// the area, as for a single image.
	status_t _CodeOptimized(std::vector<uint8>& pixels, const std::vector<uint8>& transparent,
		bool keepTransparentEntry, CodedImage* image) const
	{
		const uint32 width = image->area.Width();
		const uint32 height = image->area.Height();
		BMemoryIO rows(pixels.data(), pixels.size());
		OptimizedMapper mapper(&rows, int32(width), int32(height), int32(width * 4),
			keepTransparentEntry);
		if (mapper.InitCheck() != B_OK)
			return mapper.InitCheck();
		image->localColors.assign(mapper.fColorMap.Colors, mapper.fColorMap.Colors + 256);
		image->exact = false;
		image->transparentIndex = keepTransparentEntry ? mapper.fTransparentIndex : -1;
		image->indices.resize(size_t(width) * height);
		for (size_t i = 0; i < image->indices.size(); i++) {
			const uint8* pixel = pixels.data() + i * 4;
			image->indices[i] = transparent[i] ? uint8(image->transparentIndex)
											   : mapper.MapColor(pixel[2], pixel[1], pixel[0]);
		}
		return B_OK;
	}

	// Codes the unchanged pixels as transparent when that makes the LZW data
	// smaller.
	void _LeaveWhereSmaller(const std::vector<uint8>& unchanged, CodedImage* image) const
	{
		std::vector<uint8> left = image->indices;
		for (size_t i = 0; i < left.size(); i++) {
			if (unchanged[i])
				left[i] = uint8(image->transparentIndex);
		}
		int colors = image->localColors.empty() ? 256 : int(image->localColors.size());
		int codeSize = LzwMinCodeSize(colors);
		if (fSizer->CodeBits(left.data(), left.size(), codeSize)
			< fSizer->CodeBits(image->indices.data(), image->indices.size(), codeSize)) {
			image->indices = std::move(left);
			image->usesTransparent = true;
		}
	}

	const GifSettings& fSettings;
	const GifExtraSettings& fExtra;
	const ColorMapper* fMapper;
	LossyPixels fNear;
	std::unique_ptr<LzwSizer> fSizer;
};

#endif
