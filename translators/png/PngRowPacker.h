// The second pass of bitmap-to-PNG writing: one bitmap row turned into the
// PNG row of the chosen layout.
#ifndef PNG_ROW_PACKER_H
#define PNG_ROW_PACKER_H

#include <cstddef>

#include "ColorCensus.h"

// Bytes of one PNG row of width pixels in layout (without the filter byte).
size_t PngRowBytes(const PngLayout& layout, uint32 width);

// Writes width pixels (blue, green, red, alpha) as a PNG row of layout into
// out (PngRowBytes long). table maps the colours of a palette layout.
// opaque: the bitmap is B_RGB32, its alpha bytes count as 255.
void PackPngRow(const PngLayout& layout, const ColorTable& table, bool opaque, const uint8* pixels,
	uint32 width, uint8* out);

#endif
