/*
 * Adds the fields in turn, each only while status is still B_OK, so the first failure ends the
 * work and is returned.
 */
#include "WebpDetails.h"

#include "TranslatorExtensions.h"

status_t AddWebpDetails(const WebpImageInfo& info, BMessage* message)
{
	status_t status = message->AddInt32(B_TRANSLATOR_EXT_DETAIL_WIDTH, int32(info.width));
	if (status == B_OK)
		status = message->AddInt32(B_TRANSLATOR_EXT_DETAIL_HEIGHT, int32(info.height));
	if (status == B_OK)
		status = message->AddInt32(B_TRANSLATOR_EXT_DETAIL_FRAMES, int32(info.frames));
	if (status == B_OK)
		status = message->AddBool(B_TRANSLATOR_EXT_DETAIL_TRANSPARENT, info.alpha);
	int32 loop = KitLoopFromWebp(info.loop);
	// A stored loop of 3 is told as 2; a loop of 1 turns negative and adds no field.
	if (status == B_OK && info.animated && loop >= 0)
		status = message->AddInt32(B_TRANSLATOR_EXT_DETAIL_LOOP, loop);
	if (status == B_OK && info.animated)
		status = message->AddInt64(B_TRANSLATOR_EXT_DETAIL_DURATION, int64(info.durationMs));
	return status;
}
