/*
 * Fills a LimitOptions from the environment and then from options, and words the messages for
 * limits that were met. Field maps an option name to its member, so variables and options share
 * one path of parsing and storing. ReadLimitEnvironment has to run before TakeLimitOption for
 * options to win, as the later call simply overwrites. Names that are not known here go on to the
 * sandbox functions.
 */
#include "LimitOptions.h"

#include <cstdlib>

#include "TranslationLimits.h"

namespace {

// A limit as the option or the variable gives it.
bool ParseCount(const std::string& text, int64* count)
{
	return ReadNumber(text, kLimitNumber, count);
}

// The caller writes through the pointer into limits itself; null means that the name is not one of
// the four counts.
int64* Field(const std::string& name, LimitOptions* limits)
{
	if (name == "max-pixels")
		return &limits->maxPixels;
	if (name == "max-frames")
		return &limits->maxFrames;
	if (name == "max-output")
		return &limits->maxOutput;
	if (name == "max-input")
		return &limits->maxInput;
	return nullptr;
}

}  // namespace

bool ReadLimitEnvironment(LimitOptions* limits, std::string* problem)
{
	static const char* const kVariables[][2]
		= {{"TRANSKIT_MAX_PIXELS", "max-pixels"}, {"TRANSKIT_MAX_FRAMES", "max-frames"},
			{"TRANSKIT_MAX_OUTPUT", "max-output"}, {"TRANSKIT_MAX_INPUT", "max-input"}};
	for (const auto& [variable, name] : kVariables) {
		const char* value = getenv(variable);
		// A variable set to nothing counts as unset, so the value already in limits stays.
		if (value == nullptr || value[0] == '\0')
			continue;
		// Every name in the table is one that Field knows, so the pointer is not null here. A new
		// row needs its branch in Field too.
		if (!ParseCount(value, Field(name, limits))) {
			*problem = NotANumber(variable, value, kLimitNumber);
			return false;
		}
	}
	return ReadSandboxEnvironment(&limits->sandbox, problem);
}

bool TakeLimitOption(const std::string& name, const std::string& value, LimitOptions* limits,
	std::string* problem)
{
	if (name == "allow-devices") {
		limits->deviceInputs = true;
		return true;
	}
	int64* field = Field(name, limits);
	if (field == nullptr)
		return TakeSandboxOption(name, value, &limits->sandbox, problem);
	if (!ParseCount(value, field)) {
		*problem = NotANumber("--" + name, value, kLimitNumber);
	}
	// True after a bad value as well, since the name was recognised: callers must also look at
	// *problem.
	return true;
}

void AddLimits(BMessage* message, const LimitOptions& limits)
{
	// A BMessage can hold several values under one name, and adding appends. Without the removal,
	// a message used again would keep its old limit in first place.
	message->RemoveName(B_TRANSLATION_MAX_PIXELS);
	message->RemoveName(B_TRANSLATION_MAX_FRAMES);
	message->AddInt64(B_TRANSLATION_MAX_PIXELS, limits.maxPixels);
	message->AddInt64(B_TRANSLATION_MAX_FRAMES, limits.maxFrames);
}

std::string ExceededLimitWords(const BMessage& message, const LimitOptions& limits)
{
	const char* key = nullptr;
	if (message.FindString(B_TRANSLATION_LIMIT_EXCEEDED, &key) != B_OK || key == nullptr)
		return "";
	std::string name = key;
	if (name == B_TRANSLATION_MAX_PIXELS) {
		return "the image has more pixels than --max-pixels allows ("
			+ std::to_string(limits.maxPixels) + ")";
	}
	if (name == B_TRANSLATION_MAX_FRAMES) {
		return "the animation has more frames than --max-frames allows ("
			+ std::to_string(limits.maxFrames) + ")";
	}
	// A key other than the two above is still reported, by its raw name.
	return "a limit was met (" + name + ")";
}

std::string OutputLimitWords(const LimitOptions& limits)
{
	return "the output would be larger than --max-output allows ("
		+ std::to_string(limits.maxOutput) + " bytes)";
}
