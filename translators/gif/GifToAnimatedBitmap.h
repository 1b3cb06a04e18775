// GIF to the animated bitmap stream 'kmed': one frame per image.
#ifndef GIF_TO_ANIMATED_BITMAP_H
#define GIF_TO_ANIMATED_BITMAP_H

#include "AnimationDetails.h"
#include "DataIO.h"

status_t GifToAnimatedBitmap(BPositionIO* inSource, BPositionIO* outDestination);

// The same stream; also tells each image's delay, disposal, rectangle and
// transparent index and the file's loop count.
status_t GifToAnimatedBitmapWithDetails(BPositionIO* inSource, BPositionIO* outDestination,
	AnimationDetails* details);

#endif
