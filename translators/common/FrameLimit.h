// The host's limit on the frames of one animation, from the settings message
// (TranslationLimits.h), beside the pixel limit of PixelLimit.h.
#ifndef FRAME_LIMIT_H
#define FRAME_LIMIT_H

#include "Message.h"

// True when frames exceeds the int64 B_TRANSLATION_MAX_FRAMES of settings;
// then adds B_TRANSLATION_LIMIT_EXCEEDED holding that key. An absent field,
// 0 or a negative value set no limit, and a null settings message none
// either.
bool ExceedsFrameLimit(BMessage* settings, uint64 frames);

#endif
