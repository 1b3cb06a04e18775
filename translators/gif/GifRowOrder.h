// The screen row of each stored row of a GIF image.
//
// A non-interlaced image stores its rows top to bottom. An interlaced one
// stores them in four passes: rows 0, 8, 16, ...; then 4, 12, 20, ...; then
// 2, 6, 10, ...; then 1, 3, 5, ... giflib's sequential DGifGetLine hands rows
// over in stored order, so this is the one place where they are put back in
// place.
#ifndef GIF_ROW_ORDER_H
#define GIF_ROW_ORDER_H

#include "SupportDefs.h"

class GifRowOrder {
public:
	GifRowOrder(uint32 height, bool interlaced);

	// The row, counted from the image's top, that the next stored row
	// belongs on; height once the image's rows are used up.
	uint32 Next();

private:
	uint32 fHeight;
	bool fInterlaced;
	uint32 fPass = 0;
	uint32 fRow = 0;
};

#endif
