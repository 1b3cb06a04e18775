#include "GifRowOrder.h"

#include "GifInterlace.h"

GifRowOrder::GifRowOrder(uint32 height, bool interlaced) :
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
	while (fPass < kGifInterlacePasses && fRow >= fHeight) {
		fPass++;
		if (fPass < kGifInterlacePasses)
			fRow = kGifInterlacePass[fPass].start;
	}
	if (fPass >= kGifInterlacePasses)
		return fHeight;  // more rows than the image holds: off the image
	uint32 row = fRow;
	fRow += kGifInterlacePass[fPass].step;
	return row;
}
