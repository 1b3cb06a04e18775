// A roster as a Python object holds it: the add-ons loaded once, and the
// settings they describe, learned on the first call that names one.
#ifndef PYTHON_ROSTER_HANDLE_H
#define PYTHON_ROSTER_HANDLE_H

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "LimitOptions.h"
#include "SettingsVocabulary.h"
#include "TranslatorRoster.h"

namespace py = pybind11;

class RosterHandle {
public:
	// The add-ons named (paths, stems or published names), else those the
	// command line loads: TRANSKIT_ADDONS, else the built-in directory.
	// A TranslationError when one cannot be loaded or none is found.
	RosterHandle(const std::optional<std::vector<std::string>>& addOns, bool sandboxed);

	BTranslatorRoster& Roster() { return fRoster; }
	// Asked of the add-ons once; called without the interpreter's lock.
	const SettingsVocabulary& Vocabulary();

	// The settings message of "key=value" settings, each checked against
	// the vocabulary as --set is: a ValueError with transkit's words.
	void AddSettings(const std::vector<std::string>& settings, BMessage* message);

private:
	BTranslatorRoster fRoster;
	std::once_flag fLearned;
	SettingsVocabulary fVocabulary;
};

// The limits of the environment (TRANSKIT_MAX_*) with those of the dict
// over them: max_pixels, max_frames, max_output, max_input (0 no limit);
// "threads" is passed over (ThreadsFrom).
// A ValueError for another key or a negative value.
LimitOptions LimitsFrom(const py::dict& limits);

// The most threads an add-on may keep busy in one call: the dict's
// "threads", or 0 for None (RunningCall decides). A ValueError below 1.
int32 ThreadsFrom(const py::dict& limits);

// A call into the add-ons while it runs. With no threads asked for, one
// that runs alone may use the cores this process may run on, as one
// transkit translate does; one that runs beside others (Python threads
// translating at once, which share the cores already) gets one, as each
// file of transkit convert does, so that the cores are not asked for many
// times over.
class RunningCall {
public:
	RunningCall();
	~RunningCall();
	RunningCall(const RunningCall&) = delete;
	RunningCall& operator=(const RunningCall&) = delete;

	// asked when above 0, else as above.
	int32 Threads(int32 asked) const;

private:
	int32 fOthers;  // the calls running when this one began
};

#endif
