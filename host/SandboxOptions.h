// Whether the add-ons run in sandboxed worker processes, and the limits of
// those: --sandbox, --no-sandbox, --max-worker-memory, --max-cpu and
// TRANSKIT_SANDBOX, for every verb that translates or identifies. Part of
// the limits policy (LimitOptions.h), which reads and takes them. The
// worker's memory is not --max-memory: convert has that name already, for
// the memory all its running translations may take together.
#ifndef SANDBOX_OPTIONS_H
#define SANDBOX_OPTIONS_H

#include <string>

#include "NumberText.h"
#include "SupportDefs.h"

class BTranslatorRoster;
struct LimitOptions;

struct SandboxOptions {
	bool on = false;
	// The worker's address space; 0 takes it from the limits policy: three
	// canvases of the largest image --max-pixels allows, and room for the
	// add-ons' code and threads, at most 4 GiB.
	int64 maxMemory = 0;
	int64 maxCpu = 30;  // CPU seconds of one call to an add-on
};

constexpr NumberForm kMemoryNumber = {NumberKind::kSize, 0, INT64_MAX, "0 for the default"};
constexpr NumberForm kCpuNumber = {NumberKind::kCount, 1, 86400, nullptr};

#define SANDBOX_OPTION_SPECS \
	{.name = "sandbox", \
		.help = "  --sandbox      run the add-ons in a confined worker process: no files, no\n" \
				"                 network, no new processes (also TRANSKIT_SANDBOX=1)\n"}, \
		{.name = "no-sandbox", \
			.help \
			= "  --no-sandbox   run the add-ons in this process (also TRANSKIT_SANDBOX=0)\n"}, \
		{.name = "max-worker-memory", \
			.value = OptionValue::kNumber, \
			.number = kMemoryNumber, \
			.help \
			= "  --max-worker-memory N\n" \
			  "                 most bytes of address space of a sandboxed worker (default\n" \
			  "                 three canvases of --max-pixels and 512M, at most 4G)\n"}, \
	{ \
		.name = "max-cpu", .value = OptionValue::kNumber, .number = kCpuNumber, \
		.help = "  --max-cpu N    most CPU seconds of one sandboxed add-on call (default 30)\n" \
	}

// Reads TRANSKIT_SANDBOX (1 or 0). False with a problem for another value.
bool ReadSandboxEnvironment(SandboxOptions* sandbox, std::string* problem);

// Takes --sandbox, --no-sandbox, --max-worker-memory or --max-cpu (name without
// dashes). False when name is none of them; a bad value sets *problem.
bool TakeSandboxOption(const std::string& name, const std::string& value, SandboxOptions* sandbox,
	std::string* problem);

// Tells the roster to sandbox its add-ons, with the limits of the policy;
// oneAtATime for a verb that makes one roster call at a time from one
// thread (translate, identify).
void ApplySandbox(const LimitOptions& limits, BTranslatorRoster* roster, bool oneAtATime = false);

#endif
