// One frame's rectangle of a picture as the zlib data of an animated PNG:
// its rows coded in the animation's colour type (ApngColorModel.h),
// filtered (a palette not at all; RGB and RGBA row by row with the filter
// whose bytes add up smallest, as libpng chooses) and deflated at zlib's
// level 9.
#ifndef APNG_FRAME_CODER_H
#define APNG_FRAME_CODER_H

#include <vector>

#include "ApngColorModel.h"

struct ApngRect {
	uint32 left = 0;
	uint32 top = 0;
	uint32 width = 0;
	uint32 height = 0;
};

// picture and clear are whole canvases canvasWidth pixels wide; with clear
// given, the pixels equal to it are coded as the clear code. B_OK with
// *data, or B_NO_MEMORY.
status_t CodeApngFrame(const ApngColorModel& model, const uint8* picture, const uint8* clear,
	uint32 canvasWidth, const ApngRect& rect, std::vector<uint8>* data);

#endif
