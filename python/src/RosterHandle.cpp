/*
 * Joins Python arguments to the C++ translation code: loads the add-ons, turns setting strings and
 * a limits dict into the message and options a call takes, and counts running calls to choose a
 * thread count. Loading and learning run without the interpreter's lock, which is held again
 * before an error is thrown.
 */
#include "RosterHandle.h"

#include <atomic>

#include "ExtensionArgs.h"
#include "RosterOptions.h"
#include "StatusName.h"
#include "TranslationFailure.h"
#include "WorkPool.h"

RosterHandle::RosterHandle(const std::optional<std::vector<std::string>>& addOns, bool sandboxed)
{
	std::string error;
	bool loaded;
	{
		py::gil_scoped_release release;
		loaded = LoadRoster(addOns.value_or(std::vector<std::string>()), &fRoster, &error);
	}
	if (!loaded)
		throw TranslationFailure(B_ENTRY_NOT_FOUND, "", error);
	if (sandboxed)
		fRoster.SetSandboxed(true);
}

const SettingsVocabulary& RosterHandle::Vocabulary()
{
	// Threads that arrive together wait for one Learn. If it throws, the flag stays unset and the
	// next call tries again.
	std::call_once(fLearned, [this]() { fVocabulary.Learn(fRoster); });
	return fVocabulary;
}

void RosterHandle::AddSettings(const std::vector<std::string>& settings, BMessage* message)
{
	// With no settings the vocabulary is not learned, so a plain call skips that cost.
	if (settings.empty())
		return;
	const SettingsVocabulary* vocabulary;
	{
		py::gil_scoped_release release;
		vocabulary = &Vocabulary();
	}
	for (const std::string& setting : settings) {
		std::string error;
		// Settings go in one by one, so those before a bad one are already in the message when
		// this throws.
		if (!CheckExtensionSyntax(setting, &error)
			|| !AddExtensionSetting(message, setting, *vocabulary, &error)) {
			// transkit's words, of a keyword rather than an option.
			if (error.rfind("--set", 0) == 0)
				error.replace(0, 5, "setting");
			throw py::value_error(error);
		}
	}
}

LimitOptions LimitsFrom(const py::dict& limits)
{
	LimitOptions options;
	std::string problem;
	// Read first so that the dict can override it: None keeps the environment's limit, while 0
	// replaces it with no limit.
	if (!ReadLimitEnvironment(&options, &problem))
		throw py::value_error(problem);
	for (auto [key, value] : limits) {
		const std::string name = py::str(key).cast<std::string>();
		if (value.is_none() || name == "threads")
			continue;
		// Python's bool is a subclass of int, so True would otherwise pass as 1.
		if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
			throw py::type_error(name + " must be an int (0 for no limit)");
		const int64 number = value.cast<int64>();
		if (number < 0)
			throw py::value_error(
				name + " must be 0 (no limit) or more, not " + std::to_string(number));
		if (name == "max_pixels")
			options.maxPixels = number;
		else if (name == "max_frames")
			options.maxFrames = number;
		else if (name == "max_output")
			options.maxOutput = number;
		else if (name == "max_input")
			options.maxInput = number;
		else
			throw py::value_error(
				"not a limit: '" + name + "' (max_pixels, max_frames, max_output, max_input)");
	}
	return options;
}

namespace {

std::atomic<int32> sCallsRunning{0};

}  // namespace

// fetch_add returns the count before this call, 0 when it runs alone. Counting and reading are one
// step, so two calls starting together cannot both get 0.
RunningCall::RunningCall() :
	fOthers(sCallsRunning.fetch_add(1))
{
}

RunningCall::~RunningCall()
{
	sCallsRunning.fetch_sub(1);
}

int32 RunningCall::Threads(int32 asked) const
{
	if (asked > 0)
		return asked;
	// Decided by the count at construction: a call that began alone keeps the cores even if others
	// start later.
	return fOthers == 0 ? WorkPool::AvailableCores() : 1;
}

int32 ThreadsFrom(const py::dict& limits)
{
	if (!limits.contains("threads") || limits["threads"].is_none())
		return 0;
	py::object value = limits["threads"];
	// The range is checked as int64, before the value is narrowed to int32.
	if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value)
		|| value.cast<int64>() < 1 || value.cast<int64>() > 1024)
		throw py::value_error("threads must be an int from 1 to 1024, or None (the cores)");
	return value.cast<int32>();
}
