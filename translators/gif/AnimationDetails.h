// What a GIF says about the timing and placement of its images, beyond the
// pixels: handed to a host that asks for composed frames (the request field
// B_TRANSLATOR_EXT_COMPOSED of TranslatorExtensions.h).
#ifndef ANIMATION_DETAILS_H
#define ANIMATION_DETAILS_H

#include <vector>

#include "Message.h"
#include "SupportDefs.h"

struct FrameDetails {
	uint16 delay = 0;  // hundredths of a second, this frame alone
	uint8 disposal = 0;  // as stored: 0, 1 leave, 2 clear, 3 restore, 4 ... 7 leave
	uint32 left = 0;
	uint32 top = 0;
	uint32 width = 0;
	uint32 height = 0;
	int transparentIndex = -1;
};

struct AnimationDetails {
	int32 loop = -1;  // 0 forever, -1 no loop block
	std::vector<FrameDetails> frames;
};

// True when the message holds B_TRANSLATOR_EXT_COMPOSED as true.
bool WantsComposedFrames(const BMessage* ioExtension);

// Adds the "frames:..." fields to the message (replacing any already there).
void AddAnimationDetails(BMessage* ioExtension, const AnimationDetails& details);

#endif
