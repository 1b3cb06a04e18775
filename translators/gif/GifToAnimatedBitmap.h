// GIF to the animated bitmap stream 'kmed': one frame per image.
#ifndef GIF_TO_ANIMATED_BITMAP_H
#define GIF_TO_ANIMATED_BITMAP_H

#include "DataIO.h"

#include "Message.h"

// settings may carry the host's limits (TranslationLimits.h): a screen or a
// frame of more pixels, or more frames, than they allow fail with
// B_LIMIT_REACHED, nothing written. Without them there is no limit.
status_t GifToAnimatedBitmapWithLimits(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* settings);
// The same without limits.
status_t GifToAnimatedBitmap(BPositionIO* inSource, BPositionIO* outDestination);

#endif
