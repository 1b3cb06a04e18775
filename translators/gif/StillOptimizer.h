// The GIF writer's optimizer for a still image (optimize 1 ... 3,
// OptimizeLevel.h): the image's indices, mapped as always, written with a
// table of only the colours they use (entries of the same colour merged, the
// transparent entry kept apart), of the smallest power of two (at least 2),
// so the smallest code size; a graphic control block only when a pixel is
// transparent; from level 3 the LZW data coded with both clear policies of
// GifLzwEncoder and the shorter kept. The pixels shown are those of the
// image written without it.
#ifndef STILL_OPTIMIZER_H
#define STILL_OPTIMIZER_H

#include <vector>

#include <gif_lib.h>

#include "BestImageWriter.h"
#include "GifWriter.h"

struct StillImage {
	std::vector<GifColorType> colors;
	std::vector<uint8> indices;  // width x height, top to bottom
	int transparentIndex = -1;  // named in the graphic control block, -1 none
};

// Writes the screen descriptor, the graphic control block where wanted, the
// image descriptor and the rows (in the four passes with interlace).
// indices is changed. Returns as WriteBestImage does.
GifWriteResult WriteOptimizedStill(GifWriter& writer, uint32 width, uint32 height, bool interlace,
	int32 level, StillImage& image);

#endif
