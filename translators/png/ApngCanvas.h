// The picture an animated PNG shows, frame by frame, as a viewer that
// animates builds it: a canvas of blue, green, red, alpha bytes that starts
// transparent black; each frame's pixels put on its rectangle by its blend
// (copied, or painted over with alpha), and the canvas then disposed of as
// the frame says (left, its rectangle cleared, or brought back to what it
// was before the frame; the first frame's "previous" clears, as there is
// nothing before it).
#ifndef APNG_CANVAS_H
#define APNG_CANVAS_H

#include <vector>

#include "ApngFile.h"

class ApngCanvas {
public:
	// B_OK or B_NO_MEMORY.
	status_t Init(uint32 width, uint32 height);
	bool IsReady() const { return !fPixels.empty(); }

	// Puts a frame's pixels (4 x width x height bytes, ApngFrameDecoder.h)
	// on the canvas; Picture() is then what the frame shows.
	status_t Apply(const ApngFrameControl& control, const uint8* pixels, bool first);
	// Disposes of the frame last applied.
	void Dispose();

	const std::vector<uint8>& Picture() const { return fPixels; }
	uint32 Width() const { return fWidth; }
	uint32 Height() const { return fHeight; }

private:
	uint32 fWidth = 0;
	uint32 fHeight = 0;
	std::vector<uint8> fPixels;
	std::vector<uint8> fSaved;  // the rectangle before a "previous" frame
	ApngFrameControl fLast;
	bool fLastFirst = false;
};

// A source pixel painted over a destination pixel (both blue, green, red,
// alpha), as APNG's "over" blend does it in 8 bits.
void BlendOver(const uint8* source, uint8* destination);

#endif
