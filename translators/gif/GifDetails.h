// What Identify tells a host that asks for details (B_TRANSLATOR_EXT_DETAILS
// in TranslatorExtensions.h) about a GIF: the screen's size and colour
// table from the header, and from a walk over the rest of the file, which
// reads the image data without decoding it, the images, transparency,
// interlacing, the NETSCAPE2.0 loop count and the running time.
#ifndef GIF_DETAILS_H
#define GIF_DETAILS_H

#include <gif_lib.h>

#include "Message.h"

// Adds to message, for the file gif has just opened (its header read):
//   "details:width", "details:height"   the logical screen (int32)
//   "details:colors"       entries of the global colour table, else of the
//                          first image's local table (int32; absent when
//                          neither exists)
// and when the walk reaches the trailer (a file cut short or broken tells
// only the above):
//   "details:frames"       images (int32)
//   "details:transparent"  a graphic control block of an image names a
//                          transparent index (bool)
//   "details:interlaced"   an image is stored interlaced (bool)
//   "details:loop"         the NETSCAPE2.0 loop count, 0 for ever (int32;
//                          only for more than one image, and only when the
//                          block is there)
//   "details:duration"     the images' delays in milliseconds, a missing
//                          delay counted as the decoder counts it, 1 s
//                          (int64; only for more than one image)
// The handle is then spent. B_OK or the failure to add a field.
status_t AddGifDetails(GifFileType* gif, BMessage* message);

#endif
