// Keys of the settings message (ioExtension) by which a host limits the work
// one translation may do. Both limits are int64 fields; an absent field, or 0,
// means no limit, so a host that passes neither sees the add-ons' unlimited
// behaviour.
//
// An add-on checks a limit before it allocates for the image or frame that
// would exceed it, fails the call with B_LIMIT_REACHED and adds the key of
// the limit it met as the string field B_TRANSLATION_LIMIT_EXCEEDED, so the
// host can name it. B_LIMIT_REACHED answers only a limit the host set here:
// a host that sets none never sees it, and an add-on's own bounds (a size
// beyond what it can hold) stay B_NO_MEMORY.
#ifndef _TRANSLATION_LIMITS_H
#define _TRANSLATION_LIMITS_H

// Most pixels (width x height) of one canvas or one frame.
#define B_TRANSLATION_MAX_PIXELS "limits:max-pixels"
// Most frames of one animation.
#define B_TRANSLATION_MAX_FRAMES "limits:max-frames"
// Set by the add-on: which of the keys above a failed call met.
#define B_TRANSLATION_LIMIT_EXCEEDED "limits:exceeded"

#endif
