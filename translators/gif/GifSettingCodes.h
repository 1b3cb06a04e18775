// The values of the GIF add-on's two enumerated settings, as the record and
// the settings file hold them (int32) and as a host names them. A value
// outside these is kept as given: an unknown palette fails the encode, an
// unknown transparency mode gives every pixel index 0.
#ifndef GIF_SETTING_CODES_H
#define GIF_SETTING_CODES_H

#include "SupportDefs.h"

// The colour table: the four of the record's original table, then "Best"
// (fitted by libimagequant).
enum class Palette : int32 { WebSafe, Greyscale, Optimized, System, Best };
constexpr int32 kPaletteCount = int32(Palette::Best) + 1;

// Which pixels are transparent: none, those of the chroma key's red, green
// and blue, or those whose alpha is below the threshold.
enum class Transparency : int32 { None, ChromaKey, Alpha };
constexpr int32 kTransparencyCount = int32(Transparency::Alpha) + 1;

constexpr bool IsKnownPalette(int32 palette)
{
	return palette >= 0 && palette < kPaletteCount;
}

constexpr bool IsKnownTransparency(int32 transparency)
{
	return transparency >= 0 && transparency < kTransparencyCount;
}

#endif
