// The four passes of an interlaced GIF image, for the decoder and the
// encoder alike: every eighth row from 0, every eighth from 4, every fourth
// from 2, every second from 1.
#ifndef GIF_INTERLACE_H
#define GIF_INTERLACE_H

#include "SupportDefs.h"

struct GifInterlacePass {
	uint32 start;
	uint32 step;
};

constexpr uint32 kGifInterlacePasses = 4;
constexpr GifInterlacePass kGifInterlacePass[kGifInterlacePasses]
	= {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

#endif
