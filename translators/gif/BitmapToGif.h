// A bitmap stream to a GIF89a file, steered by the GIF settings.
//
// The file holds a 256-entry global colour table from the palette's mapper
// (with "Best", palette 4, the fitted table of BestImageWriter instead),
// a graphic control block naming the transparent index whenever the
// transparency mode is not 0, and one image the size of the bitmap, written
// row by row (interlaced output is held whole and written in the four-pass
// order).
#ifndef BITMAP_TO_GIF_H
#define BITMAP_TO_GIF_H

#include "DataIO.h"
#include "Message.h"

// Returns B_OK or the first failure's status:
//   header read error          that status, nothing written
//   header under 32 bytes, a colour space other than B_RGB32/B_RGBA32,
//   or an image wider or higher than a GIF holds (65535)
//                              B_NO_TRANSLATOR, nothing written
//   bounds or sizes the bitmap-stream test refuses
//                              B_ILLEGAL_DATA, nothing written
//   a palette setting outside 0 ... 4
//                              B_BAD_VALUE, nothing written
//   more pixels than the host's limit in ioExtension (TranslationLimits.h)
//                              B_LIMIT_REACHED and the limit's key in
//                              B_TRANSLATION_LIMIT_EXCEEDED, nothing written
//   fewer bytes than one row of pixels after the header
//                              B_ILLEGAL_DATA, nothing written
//   a pixel row read error, the optimized scan's failure, no memory
//                              that status; the GIF so far and its trailer
//   a failing giflib operation, or a write the output refused or cut short
//                              the mapped giflib error; what was written
//                              before the failure and the trailer
status_t BitmapToGif(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension);

#endif
