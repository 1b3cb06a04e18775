// The animated bitmap stream 'kmed' to an animated WebP file, coded by
// libwebp's animation encoder (which finds each frame's changed rectangle
// and its blending and disposal itself).
//
// What each frame shows, as KmedToGif takes it: by default a frame is
// painted over the picture of the frame before (the first over a
// transparent canvas), its fully transparent pixels leaving what is below;
// with B_TRANSLATOR_EXT_COMPOSED true in settings each frame is a whole
// picture, the canvas outside its rectangle transparent. A frame lasts from
// the running time of the frame before it (0 for the first) to its own,
// hundredths of a second kept as tens of milliseconds; a running time
// smaller than the one before lasts nothing. Parts of a frame outside the
// canvas are not shown.
//
// The "lossless" setting decides each frame's coding (auto: lossless for a
// frame of at most 256 colours), "quality" and "method" its effort, "loop"
// the loop count. Key frames come as gif2webp places them: at most 17
// frames apart (9 at least) when the first frame is coded lossless, 5 (3)
// when lossy.
#ifndef KMED_TO_WEBP_H
#define KMED_TO_WEBP_H

#include "DataIO.h"
#include "Message.h"

// Returns B_OK or the status of the first failure, nothing written on any:
//   not a 'kmed' stream                    B_NO_TRANSLATOR
//   a header or frame that is malformed    B_ILLEGAL_DATA
//   or cut short
//   no frames, a setting out of range      B_BAD_VALUE
//   a canvas or frame count beyond the     B_LIMIT_REACHED with the limit
//   host's limits                          named (B_TRANSLATION_LIMIT_EXCEEDED)
//   a canvas beyond WebP's 16383 a side,   B_NO_MEMORY
//   or memory running out
//   a failing or partial write             its status, B_DEVICE_FULL
status_t KmedToWebp(BPositionIO* inSource, BPositionIO* outDestination, BMessage* settings);

#endif
