// Which of the pixels that a frame leaves unchanged are coded as the
// transparent index and which as their own colour: either shows the same
// picture, so each is chosen, as the LZW coder goes, to lengthen the string
// at hand. The choice is greedy, as the coder is: where both extend the
// string the one of the longer (newer) code is taken, and a pixel that
// starts a string is left transparent when the pixel after it may be too.
// Coding the chosen indices gives the same strings the choice followed.
#ifndef LEFT_PIXEL_CHOOSER_H
#define LEFT_PIXEL_CHOOSER_H

#include <cstddef>

#include "SupportDefs.h"

class LeftPixelChooser {
public:
	LeftPixelChooser();

	// indices: each pixel's own index (transparent where it must be),
	// replaced by the chosen one; mayLeave: 1 where the pixel may be coded
	// transparent instead. Colours of codeSize bits (2 ... 8).
	void Choose(uint8* indices, const uint8* mayLeave, size_t count, int codeSize,
		uint8 transparent);

private:
	static constexpr uint32 kSlots = 8192;  // a power of two, twice the codes

	void _Clear();
	// The code of (prefix, pixel), or 0 when there is none (no string's
	// code is 0: codes of strings start past the clear and end codes).
	uint32 _Find(uint32 prefix, uint32 pixel, uint32* slot) const;

	uint32 fKeys[kSlots];
	uint16 fCodes[kSlots];
	uint16 fStamps[kSlots];
	uint16 fGeneration = 0;
};

#endif
