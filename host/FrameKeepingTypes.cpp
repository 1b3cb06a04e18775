/*
 * Decides from the two types and the frame count alone whether frames are kept.
 */
#include "FrameKeepingTypes.h"

#include <initializer_list>

bool KeepsFrames(uint32 sourceType, uint32 outType, int32 frames)
{
	for (uint32 type : {FourCC("WEBP")}) {
		if (sourceType == type || outType == type)
			return true;
	}
	return outType == FourCC("GIF ") && frames > 1;
}
