/*
 * Fills the colour table once, at construction; each lookup then reads only the borrowed index
 * map, which must outlive the mapper.
 */
#include "PaletteMapper.h"

#include <algorithm>

PaletteMapper::PaletteMapper(const rgb_color* colors, const uint8* indexMap, int32 count) :
	fIndexMap(indexMap)
{
	fColorMap.ColorCount = kColorMapEntries;
	if (!AllocateColors(kColorMapEntries))
		return;
	count = std::clamp(count, int32(0), kColorMapEntries);
	for (int32 i = 0; i < count; i++)
		fColorMap.Colors[i] = GifColorType{colors[i].red, colors[i].green, colors[i].blue};
	// With count 216, entries 216 to 255 repeat entry 0; with count 0 the copying starts at entry
	// 1.
	for (int32 i = std::max(count, int32(1)); i < kColorMapEntries; i++)
		fColorMap.Colors[i] = fColorMap.Colors[0];
}

uint8 PaletteMapper::MapColor(uint8 red, uint8 green, uint8 blue) const
{
	return fIndexMap[ColorAddress(red, green, blue)];
}
