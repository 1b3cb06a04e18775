// GIF to one bitmap stream: every image painted onto one canvas.
#ifndef GIF_TO_BITMAP_H
#define GIF_TO_BITMAP_H

#include "DataIO.h"

#include "Message.h"

// settings may carry the host's limits (TranslationLimits.h): a screen or an
// image of more pixels, or more images, than they allow fail with
// B_LIMIT_REACHED before the canvas is allocated, nothing written. Without them
// there is no limit.
status_t GifToBitmapWithLimits(BPositionIO* inSource, BPositionIO* outDestination,
	BMessage* settings);
// The same without limits.
status_t GifToBitmap(BPositionIO* inSource, BPositionIO* outDestination);

#endif
