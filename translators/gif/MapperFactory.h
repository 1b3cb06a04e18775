// The colour mapper for a palette setting.
#ifndef MAPPER_FACTORY_H
#define MAPPER_FACTORY_H

#include <memory>

#include "BitmapHeader.h"
#include "ColorMapper.h"
#include "DataIO.h"
#include "GifSettings.h"

// The mapper of settings.palette (web safe, greyscale, optimized or system),
// its transparent index set; null for other codes or when memory cannot be
// had. The optimized mapper scans the pixel rows of source, which
// stands at the first row, rowBytes apart, and leaves it there again; its
// InitCheck tells how the scan went.
std::unique_ptr<ColorMapper> MakeMapper(const GifSettings& settings, BPositionIO* source,
	const BitmapExtent& extent, uint32 rowBytes);

#endif
