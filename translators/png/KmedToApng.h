// The animated bitmap stream 'kmed' to an animated PNG that viewers which
// animate (browsers, Pillow) show frame for frame, and viewers which do not
// show as its first frame.
//
// The pictures (KmedPictures.h) are read twice: once for the census that
// chooses the one colour type of all frames (ApngColorModel.h), then to
// write them. Each frame after the first covers only the rectangle in which
// its picture differs from the canvas it is put on, and for the frame before
// it the disposal (leave, clear, bring back) and for itself the blend
// (copy, or "over" with the unchanged pixels coded as the clear code) are
// the pair whose data deflates smallest. "Over" is taken only where every
// changed pixel is opaque, so that any viewer's blending gives the picture
// exactly. The frames' delays are the differences of their running times
// (hundredths of a second); the plays come from the "loop" setting (as the
// GIF add-on's: times played again, 0 forever, -1 once), else from the
// details of a reader that composed the frames (B_TRANSLATOR_EXT_LOOP),
// else forever.
#ifndef KMED_TO_APNG_H
#define KMED_TO_APNG_H

#include "DataIO.h"
#include "Message.h"

// Returns B_OK or the status of the first failure, nothing written unless
// said:
//   not a 'kmed' stream                     B_NO_TRANSLATOR
//   a header or frame malformed, cut short  B_ILLEGAL_DATA
//   no frames                               B_BAD_VALUE
//   a screen or frame count beyond the      B_LIMIT_REACHED with the limit
//   host's limits                           named (B_TRANSLATION_LIMIT_EXCEEDED)
//   a screen too large for a bitmap         B_NO_MEMORY
//   a failing write                         its status, what was written stays
status_t KmedToApng(BPositionIO* inSource, BPositionIO* outDestination, BMessage* ioExtension);

#endif
