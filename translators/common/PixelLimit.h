// The host's limit on the pixels of one canvas or frame, from the settings
// message (TranslationLimits.h). An add-on asks before it allocates for an
// image; over the limit, the call fails with B_LIMIT_REACHED and the
// message names the limit it met.
#ifndef PIXEL_LIMIT_H
#define PIXEL_LIMIT_H

#include "Message.h"

// True when width x height exceeds the int64 B_TRANSLATION_MAX_PIXELS of
// settings; then adds B_TRANSLATION_LIMIT_EXCEEDED holding that key. An
// absent field, 0 or a negative value set no limit, and a null settings
// message none either.
bool ExceedsPixelLimit(BMessage* settings, uint64 width, uint64 height);

#endif
