#include "SandboxOptions.h"

#include <cstdlib>

#include "BitmapStreamFormat.h"
#include "LimitOptions.h"
#include "TranslatorRoster.h"

namespace {

constexpr int64 kMostMemory = int64(4) << 30;
// The add-ons' code, their libraries' threads (each with its stack and
// malloc arena) and the worker's own buffers, beside the canvases.
constexpr int64 kMemoryBase = int64(512) << 20;

}  // namespace

bool ReadSandboxEnvironment(SandboxOptions* sandbox, std::string* problem)
{
	const char* value = getenv("TRANSKIT_SANDBOX");
	if (value == nullptr || value[0] == '\0')
		return true;
	std::string text = value;
	if (text == "1" || text == "0") {
		sandbox->on = text == "1";
		return true;
	}
	*problem = "TRANSKIT_SANDBOX: '" + text + "' is not 1 or 0";
	return false;
}

bool TakeSandboxOption(const std::string& name, const std::string& value, SandboxOptions* sandbox,
	std::string* problem)
{
	if (name == "sandbox" || name == "no-sandbox") {
		sandbox->on = name == "sandbox";
		return true;
	}
	NumberForm form = name == "max-worker-memory" ? kMemoryNumber : kCpuNumber;
	int64* field = name == "max-worker-memory" ? &sandbox->maxMemory
		: name == "max-cpu"                    ? &sandbox->maxCpu
											   : nullptr;
	if (field == nullptr)
		return false;
	if (!ReadNumber(value, form, field))
		*problem = NotANumber("--" + name, value, form);
	return true;
}

void ApplySandbox(const LimitOptions& limits, BTranslatorRoster* roster, bool oneAtATime)
{
	if (!limits.sandbox.on) {
		roster->SetSandboxed(false);
		return;
	}
	sandbox_limits worker;
	worker.memoryBytes = limits.sandbox.maxMemory;
	if (worker.memoryBytes == 0) {
		// A canvas is four bytes a pixel; no pixel limit takes the most.
		int64 pixels = limits.maxPixels > 0 && limits.maxPixels < (kMostMemory >> 2)
			? limits.maxPixels
			: kMostMemory >> 2;
		worker.memoryBytes = std::min(kMostMemory, 3 * 4 * pixels + kMemoryBase);
	}
	worker.cpuSeconds = limits.sandbox.maxCpu;
	// The worker's file size limit holds both its slots: the output, and the
	// bitmap between a reader and a writer, which --max-output does not
	// bound. So it is one byte past --max-output (the host then sees the
	// output overflow and says so as it does without the sandbox), or the
	// largest bitmap --max-pixels allows when that is more; the host holds
	// the output to --max-output exactly as it copies it out.
	worker.outputBytes = 0;
	if (limits.maxOutput > 0 && limits.maxPixels > 0 && limits.maxPixels < (INT64_MAX >> 3)) {
		worker.outputBytes
			= std::max(limits.maxOutput + 1, int64(kBitmapHeaderSize) + 4 * limits.maxPixels);
	}
	worker.oneAtATime = oneAtATime;
	roster->SetSandboxed(true, worker);
}
