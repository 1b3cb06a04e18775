// The levels of the "optimize" setting: what the GIF writer does, beside what
// it always does, to write a smaller file of the same pixels. Each level does
// what the one below it does. For animations (FrameOptimizer.h):
//   0  nothing more: the bytes the writer has always written
//   1  one global colour table when the frames' colours fit in one, the
//      colours most frames show first, every image coded with the smallest
//      code size its indices need, a local table only for a frame it makes
//      smaller, and no graphic control block that says nothing
//   2  the pixels a frame leaves unchanged coded, one by one, as the
//      transparent index or as their own colour, whichever lengthens the
//      LZW string at hand, tried against drawing them all; and the disposal
//      of each frame (leave, restore to background, restore to previous)
//      chosen by what the next frame then costs
//   3  LZW clear codes placed where they shorten the data: the code table
//      is kept past full while its codes still pay, or started again early,
//      each image coded both ways and the shorter kept
// For a still (StillOptimizer.h), from level 1 a table of only the colours
// used and of the smallest size, and from level 3 the clear codes as above.
#ifndef OPTIMIZE_LEVEL_H
#define OPTIMIZE_LEVEL_H

#include "SupportDefs.h"

constexpr int32 kOptimizeNone = 0;
constexpr int32 kOptimizeTables = 1;
constexpr int32 kOptimizeLeave = 2;
constexpr int32 kOptimizeResets = 3;
constexpr int32 kOptimizeMost = kOptimizeResets;

#endif
