// The limits policy of one run: how many pixels a canvas or frame may have,
// how many frames an animation, how many bytes the output, how many bytes of
// an input may be held in memory. Set by TRANSKIT_MAX_PIXELS,
// TRANSKIT_MAX_FRAMES, TRANSKIT_MAX_OUTPUT, TRANSKIT_MAX_INPUT and over them
// by --max-pixels, --max-frames, --max-output, --max-input; 0 means no limit.
// The add-ons get the first two in the settings message and check them before
// they allocate; the host checks the output's size and the input's itself.
// --allow-devices belongs here too: what inputs may be read (InputOpening.h).
#ifndef LIMIT_OPTIONS_H
#define LIMIT_OPTIONS_H

#include <string>

#include "Message.h"
#include "NumberText.h"
#include "OptionParser.h"
#include "SandboxOptions.h"
#include "SupportDefs.h"

struct LimitOptions {
	int64 maxPixels = int64(1) << 28;  // 16384 x 16384
	int64 maxFrames = 10000;
	int64 maxOutput = 0;  // none
	// An input that cannot seek is held in memory as it is read: 2 GiB is
	// twice the bitmap stream of the largest canvas --max-pixels allows
	// (2^28 pixels of 4 bytes), so no image transkit can make is refused,
	// and /dev/zero behind a pipe ends with a message, not the OOM killer.
	int64 maxInput = int64(2) << 30;
	bool deviceInputs = false;  // --allow-devices: devices named as inputs are read
	SandboxOptions sandbox;  // --sandbox and the worker's limits
};

// A limit's value: a count, optionally K, M or G (x1024); 0 means no limit.
constexpr NumberForm kLimitNumber = {NumberKind::kSize, 0, INT64_MAX, "0 for no limit"};

// The options LimitOptions takes with their help lines, for a verb's
// option table.
#define LIMIT_OPTION_SPECS \
	{.name = "max-pixels", \
		.value = OptionValue::kNumber, \
		.number = kLimitNumber, \
		.help \
		= "  --max-pixels N most pixels of a canvas or frame (default 268435456, 16384^2)\n"}, \
		{.name = "max-frames", \
			.value = OptionValue::kNumber, \
			.number = kLimitNumber, \
			.help = "  --max-frames N most frames of an animation (default 10000)\n"}, \
		{.name = "max-output", \
			.value = OptionValue::kNumber, \
			.number = kLimitNumber, \
			.help \
			= "  --max-output N most bytes written (default no limit); N may end in K, M or G\n" \
			  "                 (x1024); 0 means no limit; also TRANSKIT_MAX_PIXELS, _FRAMES,\n" \
			  "                 _OUTPUT, _INPUT\n"}, \
		{.name = "max-input", \
			.value = OptionValue::kNumber, \
			.number = kLimitNumber, \
			.help \
			= "  --max-input N  most bytes of an input held in memory: standard input, a pipe,\n" \
			  "                 a FIFO, a terminal, a list of names or frames (default 2G)\n"}, \
		{.name = "allow-devices", \
			.help = "  --allow-devices\n" \
					"                 read a device named as an input, such as /dev/sr0 (else\n" \
					"                 refused; '-' reads standard input whatever it is)\n"}, \
		SANDBOX_OPTION_SPECS

// Reads the TRANSKIT_MAX_* variables and TRANSKIT_SANDBOX into limits.
// False with a problem for a value that is not a count (or 1 or 0).
bool ReadLimitEnvironment(LimitOptions* limits, std::string* problem);

// Takes --max-pixels, --max-frames, --max-output, --max-input,
// --allow-devices or a sandbox option (name without dashes).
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
