// How much memory one translation may hold at its peak, judged before it
// starts from what identification tells cheaply.
#ifndef PEAK_ESTIMATE_H
#define PEAK_ESTIMATE_H

#include "Message.h"

struct PeakInputs {
	int64 fileBytes = 0;
	// From the add-on's identification details; 0 when it did not tell.
	int64 width = 0;
	int64 height = 0;
	int64 frames = 0;
	bool animatedOutput = false;  // kmed out: every frame is held
	bool apngOutput = false;  // APNG out: the writer's canvases besides
	// An animation to GIF, through its composed frames: the GIF writer's
	// pictures besides.
	bool framesToGif = false;
};

// Reads "details:width", "details:height" and "details:frames" from an
// Identify message that asked for details.
PeakInputs PeakInputsFromDetails(const BMessage& details, int64 fileBytes);

// The estimate in bytes, never below a small fixed cost, saturating instead
// of overflowing.
int64 EstimatePeak(const PeakInputs& inputs);

#endif
