// Bitmap stream to a still WebP image, lossless or lossy as the settings
// choose (WebpCoding.h). The picture is held whole, as libwebp codes it;
// it grows with the rows the stream really holds.
#ifndef BITMAP_TO_WEBP_H
#define BITMAP_TO_WEBP_H

#include "DataIO.h"
#include "Message.h"

// Reads the bitmap stream from position 0 (B_RGBA32, or B_RGB32 written
// opaque) and writes a WebP file to outDestination at the settings of
// settings or the add-on's. Returns B_OK; the stream's negative status;
// B_NO_TRANSLATOR for a stream that is no bitmap of those colour spaces;
// B_ILLEGAL_DATA for inconsistent bounds or pixel data that ends early;
// B_BAD_VALUE for a setting out of its range; B_LIMIT_REACHED (over
// B_TRANSLATION_MAX_PIXELS, named in B_TRANSLATION_LIMIT_EXCEEDED);
// B_NO_MEMORY, also for a picture beyond WebP's 16383 pixels a side;
// B_DEVICE_FULL when the output takes only part of the file. Nothing is
// written unless the whole file was coded.
status_t BitmapToWebp(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings);

#endif
