// GIF to one bitmap stream: every image painted onto one canvas.
#ifndef GIF_TO_BITMAP_H
#define GIF_TO_BITMAP_H

#include "DataIO.h"

status_t GifToBitmap(BPositionIO* inSource, BPositionIO* outDestination);

#endif
