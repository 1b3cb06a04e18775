// The identification details of a WebP file (TranslatorExtensions.h), from
// its parsed chunks: canvas size, frames, whether it has alpha, and for an
// animation the loop count and total duration.
#ifndef WEBP_DETAILS_H
#define WEBP_DETAILS_H

#include "Message.h"
#include "WebpImageInfo.h"

// The loop count is told in the kit's terms, as the GIF add-on tells it
// (0 forever, N played N times again) so that a GIF and the WebP made from
// it tell the same; an animation played once tells none, as a GIF without a
// loop block. B_OK or the first failure to add a field.
status_t AddWebpDetails(const WebpImageInfo& info, BMessage* message);

#endif
