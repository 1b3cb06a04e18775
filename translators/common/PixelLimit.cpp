/*
 * Checks a canvas size against the host's limit and reports an excess in the same message.
 */
#include "PixelLimit.h"

#include "TranslationLimits.h"

bool ExceedsPixelLimit(BMessage* settings, uint64 width, uint64 height)
{
	int64 limit = 0;
	if (settings == nullptr || settings->FindInt64(B_TRANSLATION_MAX_PIXELS, &limit) != B_OK
		|| limit <= 0)
		return false;
	// Both sides are below 2^32, so the product fits.
	if (width * height <= uint64(limit))
		return false;
	// Reached only above the limit: with 100, a 10 x 10 canvas passes and 10 x 11 ends here.
	settings->AddString(B_TRANSLATION_LIMIT_EXCEEDED, B_TRANSLATION_MAX_PIXELS);
	return true;
}
