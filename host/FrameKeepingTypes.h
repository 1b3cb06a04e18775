// The types whose animations keep their frames on the way to and from other
// types: translate and convert write such a route from the reader's animated
// bitmap stream ('kmed', the frames composed) rather than from its first
// frame's bitmap, where the writer of the wanted type takes 'kmed' (GIF,
// WebP). The loop count the reader tells goes with the frames, unless --set
// loop names one. Routes between the older types stay as they were, through
// the first frame's bitmap.
#ifndef FRAME_KEEPING_TYPES_H
#define FRAME_KEEPING_TYPES_H

#include "SupportDefs.h"

// True when either type is webp, or when the wanted type is GIF and the
// source holds more than one frame (frames as its reader told them, 0 when
// it did not): any animation, a GIF's own, an APNG's or a WebP's, reaches a
// GIF with its frames, while a source of one image keeps its route through
// the bitmap stream and so its bytes.
bool KeepsFrames(uint32 sourceType, uint32 outType, int32 frames);

#endif
