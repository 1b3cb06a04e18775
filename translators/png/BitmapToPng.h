// Bitmap stream to PNG, in the smallest colour type that keeps every pixel
// (see ColorCensus). Two passes over the seekable input: the first counts
// colours, the second hands rows to libpng as they are packed, so no canvas
// is held.
#ifndef BITMAP_TO_PNG_H
#define BITMAP_TO_PNG_H

#include "DataIO.h"
#include "Message.h"

// Reads the bitmap stream from position 0 (B_RGBA32, or B_RGB32 written
// opaque) and writes a PNG to outDestination at the compression level of
// settings ("compression") or the add-on's. Returns B_OK; the stream's
// negative status; B_NO_TRANSLATOR for a stream that is no bitmap of those
// colour spaces; B_ILLEGAL_DATA for inconsistent bounds or sizes or pixel
// data that ends early; B_BAD_VALUE for a level outside 0..9; B_LIMIT_REACHED
// (over B_TRANSLATION_MAX_PIXELS, named in B_TRANSLATION_LIMIT_EXCEEDED);
// B_DEVICE_FULL when the output takes only part of a write. On failure, what
// was written stays written.
status_t WritePNG(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings);

#endif
