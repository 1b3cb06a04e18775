// The limits policy of one run: how many pixels a canvas or frame may have,
// how many frames an animation, how many bytes the output. Set by
// TRANSKIT_MAX_PIXELS, TRANSKIT_MAX_FRAMES, TRANSKIT_MAX_OUTPUT and over them
// by --max-pixels, --max-frames, --max-output; 0 means no limit. The add-ons
// get the first two in the settings message and check them before they
// allocate; the host checks the output's size itself.
#ifndef LIMIT_OPTIONS_H
#define LIMIT_OPTIONS_H

#include <string>

#include "Message.h"
#include "SupportDefs.h"

struct LimitOptions {
	int64 maxPixels = int64(1) << 28;  // 16384 x 16384
	int64 maxFrames = 10000;
	int64 maxOutput = 0;  // none
};

// The option names LimitOptions takes, for a verb's option table.
#define LIMIT_OPTION_SPECS \
	{"max-pixels", 0, true}, {"max-frames", 0, true}, \
	{ \
		"max-output", 0, true \
	}

// The help lines of those options.
#define LIMIT_OPTION_HELP \
	"  --max-pixels N most pixels of a canvas or frame (default 268435456, 16384^2)\n" \
	"  --max-frames N most frames of an animation (default 10000)\n" \
	"  --max-output N most bytes written (default no limit); N may end in K, M or G\n" \
	"                 (x1024); 0 means no limit; also TRANSKIT_MAX_PIXELS, _FRAMES,\n" \
	"                 _OUTPUT\n"

// Reads the TRANSKIT_MAX_* variables into limits. False with a problem for
// a value that is not a count.
bool ReadLimitEnvironment(LimitOptions* limits, std::string* problem);

// Takes --max-pixels, --max-frames or --max-output (name without dashes).
// False when name is none of them; a bad value sets *problem.
bool TakeLimitOption(const std::string& name, const std::string& value, LimitOptions* limits,
	std::string* problem);

// Adds the add-ons' limits to the settings message (0 as well, which an
// add-on reads as no limit).
void AddLimits(BMessage* message, const LimitOptions& limits);

// After a failed call: the words for the limit an add-on said it met (from
// the settings message), or "" when it named none.
std::string ExceededLimitWords(const BMessage& message, const LimitOptions& limits);

// The words for output stopped at --max-output.
std::string OutputLimitWords(const LimitOptions& limits);

#endif
