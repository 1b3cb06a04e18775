// The orientation an EXIF block (an APP1 marker's data, "Exif\0\0" and a
// TIFF structure) gives its image: tag 0x0112 of the first IFD, 1 (as
// stored) to 8. 1 is the top row first, left column first; 2 mirrored left
// to right; 3 turned half round; 4 mirrored top to bottom; 5 mirrored along
// the main diagonal; 6 to be turned a quarter clockwise; 7 mirrored along
// the other diagonal; 8 to be turned a quarter anticlockwise.
#ifndef EXIF_ORIENTATION_H
#define EXIF_ORIENTATION_H

#include <cstddef>

#include "SupportDefs.h"

// The orientation in data, or 0 when data is no EXIF block, has no
// orientation tag, or gives one outside 1..8. Every offset is checked
// against size.
int32 ExifOrientation(const uint8* data, size_t size);

// Whether an image of that orientation is shown with its sides swapped.
inline bool SwapsSides(int32 orientation)
{
	return orientation >= 5 && orientation <= 8;
}

#endif
