// A fixed palette with a precomputed index map: the web-safe palette and the
// platform's system palette.
#ifndef PALETTE_MAPPER_H
#define PALETTE_MAPPER_H

#include "ColorMapper.h"
#include "GraphicsDefs.h"

class PaletteMapper : public ColorMapper {
public:
	// Copies red, green and blue of colors[0 ... count - 1] into the table and
	// borrows indexMap (32768 entries, each below count). Entries count ... 255
	// hold copies of entry 0, so they are defined in the file and never the
	// nearest of anything. ColorCount is 256 whatever count is. The creator
	// sets fTransparentIndex.
	PaletteMapper(const rgb_color* colors, const uint8* indexMap, int32 count);

	uint8 MapColor(uint8 red, uint8 green, uint8 blue) const override;
	const uint8* IndexMap() const override { return fIndexMap; }

private:
	const uint8* fIndexMap;
};

#endif
