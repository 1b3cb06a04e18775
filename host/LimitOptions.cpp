#include "LimitOptions.h"

#include <cerrno>
#include <cstdlib>

#include "TranslationLimits.h"

namespace {

// A count: decimal digits, optionally followed by K, M or G (x1024).
bool ParseCount(const std::string& text, int64* count)
{
	if (text.empty() || text[0] < '0' || text[0] > '9')
		return false;
	errno = 0;
	char* end = nullptr;
	unsigned long long value = strtoull(text.c_str(), &end, 10);
	if (errno != 0)
		return false;
	unsigned shift = 0;
	std::string suffix = end;
	if (suffix == "K" || suffix == "k")
		shift = 10;
	else if (suffix == "M" || suffix == "m")
		shift = 20;
	else if (suffix == "G" || suffix == "g")
		shift = 30;
	else if (!suffix.empty())
		return false;
	if (value > (uint64(INT64_MAX) >> shift))
		return false;
	*count = int64(value << shift);
	return true;
}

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
		if (value == nullptr || value[0] == '\0')
			continue;
		if (!ParseCount(value, Field(name, limits))) {
			*problem = std::string(variable) + ": '" + value
				+ "' is not a count (digits, optionally K, M or G; 0 for no limit)";
			return false;
		}
	}
	return true;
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
		return false;
	if (!ParseCount(value, field)) {
		*problem = "--" + name + ": '" + value
			+ "' is not a count (digits, optionally K, M or G; 0 for no limit)";
	}
	return true;
}

void AddLimits(BMessage* message, const LimitOptions& limits)
{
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
	return "a limit was met (" + name + ")";
}

std::string OutputLimitWords(const LimitOptions& limits)
{
	return "the output would be larger than --max-output allows ("
		+ std::to_string(limits.maxOutput) + " bytes)";
}
