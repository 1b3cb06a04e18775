// Colour mappers: each owns the 256-entry colour table written as a GIF's
// global colour table, names the index that stands for a transparent pixel
// and maps any 8-bit red, green, blue colour to an index of its table.
//
// The giflib colour map object is the first data member, so the encoder hands
// &fColorMap to the GIF writer without copying the table.
#ifndef COLOR_MAPPER_H
#define COLOR_MAPPER_H

#include <gif_lib.h>

#include "SupportDefs.h"

// The 15-bit colour address of the index maps: red in bits 14-10, green in
// bits 9-5, blue in bits 4-0; the low three bits of each channel are dropped.
constexpr uint32 ColorAddress(uint8 red, uint8 green, uint8 blue)
{
	return (uint32(red & 0xF8) << 7) | (uint32(green & 0xF8) << 2) | (uint32(blue) >> 3);
}

constexpr int32 kColorMapEntries = 256;
constexpr uint32 kIndexMapEntries = 32768;

class ColorMapper {
public:
	ColorMapper();
	virtual ~ColorMapper();
	ColorMapper(const ColorMapper&) = delete;
	ColorMapper& operator=(const ColorMapper&) = delete;

	virtual uint8 MapColor(uint8 red, uint8 green, uint8 blue) const = 0;

	// B_OK, or why the mapper cannot be used (B_NO_MEMORY when its table could
	// not be had; the optimized mapper's scan status).
	virtual status_t InitCheck() const;

	// The index map behind MapColor when MapColor is nothing but a lookup of
	// ColorAddress(red, green, blue) in it; null otherwise. Lets the encoder
	// skip the virtual call per pixel.
	virtual const uint8* IndexMap() const { return nullptr; }

	ColorMapObject fColorMap;
	uint8 fTransparentIndex = 0;

protected:
	// Allocates count entries for fColorMap.Colors, all black. False when the
	// memory cannot be had (Colors stays null).
	bool AllocateColors(int32 count);
};

#endif
