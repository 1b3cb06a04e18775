// The add-on-wide debug switch. Off when the add-on loads; each Identify and
// Translate call turns it on when the add-on's environment variable exists
// (whatever its value). Nothing turns it off until the add-on is unloaded.
#ifndef DEBUG_SWITCH_H
#define DEBUG_SWITCH_H

#include <atomic>

#include "SupportDefs.h"

class DebugSwitch {
public:
	explicit DebugSwitch(const char* variable) :
		fVariable(variable)
	{
	}

	// Looks at the environment and turns the switch on if the variable exists.
	void Update();
	bool IsOn() const { return fOn.load(std::memory_order_relaxed) != 0; }

	// For tests: the switch as the add-on has it after loading.
	void ResetForTesting() { fOn.store(0, std::memory_order_relaxed); }

private:
	const char* fVariable;
	std::atomic<int32> fOn{0};
};

// The one switch of the add-on this frame is compiled into; each add-on
// defines it with its own variable name.
extern DebugSwitch gDebugSwitch;

#endif
