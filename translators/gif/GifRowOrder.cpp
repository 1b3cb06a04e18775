#include "GifRowOrder.h"

namespace {

constexpr uint32 kPassStart[4] = {0, 4, 2, 1};
constexpr uint32 kPassStep[4] = {8, 8, 4, 2};

}  // namespace

GifRowOrder::GifRowOrder(uint32 height, bool interlaced)
	:
	fHeight(height),
	fInterlaced(interlaced)
{
}

uint32 GifRowOrder::Next()
{
	if (!fInterlaced)
		return fRow < fHeight ? fRow++ : fHeight;

	// Passes whose start lies below the image are empty (a 1-row image has
	// only pass 1; a 3-row image has no pass 2).
	while (fPass < 4 && fRow >= fHeight) {
		fPass++;
		if (fPass < 4)
			fRow = kPassStart[fPass];
	}
	if (fPass >= 4)
		return fHeight;   // more rows than the image holds: off the image
	uint32 row = fRow;
	fRow += kPassStep[fPass];
	return row;
}
