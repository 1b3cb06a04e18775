// A bitmap stream to a GIF89a file, steered by the GIF settings.
#ifndef BITMAP_TO_GIF_H
#define BITMAP_TO_GIF_H

#include "DataIO.h"
#include "Message.h"

status_t BitmapToGif(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension);

#endif
