// GIF to the animated bitmap stream 'kmed': one frame per image.
#ifndef GIF_TO_ANIMATED_BITMAP_H
#define GIF_TO_ANIMATED_BITMAP_H

#include "DataIO.h"

status_t GifToAnimatedBitmap(BPositionIO* inSource, BPositionIO* outDestination);

#endif
