/*
 * Picks the colour mapper for a palette setting and hands its ownership to the caller; web safe
 * and system borrow ready index maps, while optimized reads the whole image as it is constructed.
 */
#include "MapperFactory.h"

#include <new>

#include "GraphicsDefs.h"
#include "GreyMapper.h"
#include "OptimizedMapper.h"
#include "PaletteMapper.h"
#include "WebSafePalette.h"

std::unique_ptr<ColorMapper> MakeMapper(const GifSettings& settings, BPositionIO* source,
	const BitmapExtent& extent, uint32 rowBytes)
{
	std::unique_ptr<ColorMapper> mapper;
	switch (Palette(settings.palette)) {
		case Palette::WebSafe:
			mapper.reset(new (std::nothrow)
					PaletteMapper(kWebSafeColors, kWebSafeIndexMap, kWebSafeColorCount));
			// The first entry past the real colours: the index map stays below it, so no opaque
			// pixel can come out transparent.
			if (mapper)
				mapper->fTransparentIndex = kWebSafeColorCount;
			break;
		case Palette::Greyscale: mapper.reset(new (std::nothrow) GreyMapper()); break;
		case Palette::Optimized:
			// With transparency on, entry 255 is held back, leaving 255 image colours instead of
			// 256.
			mapper.reset(new (std::nothrow) OptimizedMapper(source, int32(extent.width),
				int32(extent.height), int32(rowBytes),
				Transparency(settings.transparency) != Transparency::None));
			break;
		case Palette::System: {
			const color_map* system = system_colors();
			mapper.reset(new (std::nothrow)
					PaletteMapper(system->color_list, system->index_map, kColorMapEntries));
			if (mapper)
				mapper->fTransparentIndex = B_TRANSPARENT_8_BIT;
			break;
		}
		case Palette::Best:  // fitted to the whole image by BestImageWriter
			break;
	}
	return mapper;
}
