/*
 * Compares a frame count with the host's limit: at 100, 100 frames pass and 101 are refused and
 * reported.
 */
#include "FrameLimit.h"

#include "TranslationLimits.h"

bool ExceedsFrameLimit(BMessage* settings, uint64 frames)
{
	int64 limit = 0;
	if (settings == nullptr || settings->FindInt64(B_TRANSLATION_MAX_FRAMES, &limit) != B_OK
		|| limit <= 0)
		return false;
	if (frames <= uint64(limit))
		return false;
	settings->AddString(B_TRANSLATION_LIMIT_EXCEEDED, B_TRANSLATION_MAX_FRAMES);
	return true;
}
