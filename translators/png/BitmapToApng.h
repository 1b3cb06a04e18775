// A still image's bitmap stream as an APNG of one frame, for a host that
// asks a still image for the animated type: the bitmap put in a 'kmed'
// stream of one whole picture, written as KmedToApng writes any animation.
#ifndef BITMAP_TO_APNG_H
#define BITMAP_TO_APNG_H

#include "DataIO.h"
#include "Message.h"

// Reads the bitmap stream from position 0. B_OK or the statuses of
// KmedToApng (KmedToApng.h), B_ILLEGAL_DATA for a bitmap it refuses.
status_t BitmapToApng(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension);

#endif
