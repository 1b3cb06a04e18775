/*
 * Reads the host's request from the extension message and writes the answer back as message
 * fields: one loop value for the file, and parallel lists that hold one entry a frame.
 */
#include "AnimationDetails.h"

#include "TranslatorExtensions.h"

bool WantsComposedFrames(const BMessage* ioExtension)
{
	bool composed = false;
	return ioExtension != nullptr
		&& ioExtension->FindBool(B_TRANSLATOR_EXT_COMPOSED, &composed) == B_OK && composed;
}

void AddAnimationDetails(BMessage* ioExtension, const AnimationDetails& details)
{
	if (ioExtension == nullptr)
		return;
	const char* const names[] = {B_TRANSLATOR_EXT_FRAME_DELAY, B_TRANSLATOR_EXT_FRAME_DISPOSAL,
		B_TRANSLATOR_EXT_FRAME_LEFT, B_TRANSLATOR_EXT_FRAME_TOP, B_TRANSLATOR_EXT_FRAME_WIDTH,
		B_TRANSLATOR_EXT_FRAME_HEIGHT, B_TRANSLATOR_EXT_FRAME_TRANSPARENT, B_TRANSLATOR_EXT_LOOP};
	// Adding to a field appends to it, so values left from an earlier call would push the new
	// entries out of step with their frames.
	for (const char* name : names)
		ioExtension->RemoveName(name);
	ioExtension->AddInt32(B_TRANSLATOR_EXT_LOOP, details.loop);
	// Each frame adds to all seven fields, even when its transparent index is -1, so entry n of
	// every list belongs to frame n.
	for (const FrameDetails& frame : details.frames) {
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_DELAY, frame.delay);
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_DISPOSAL, frame.disposal);
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_LEFT, int32(frame.left));
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_TOP, int32(frame.top));
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_WIDTH, int32(frame.width));
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_HEIGHT, int32(frame.height));
		ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME_TRANSPARENT, frame.transparentIndex);
	}
}
