/*
 * Turns the debug switch on; a missing variable leaves it unchanged.
 */
#include "DebugSwitch.h"

#include <cstdlib>

void DebugSwitch::Update()
{
	if (getenv(fVariable) != nullptr)
		fOn.store(1, std::memory_order_relaxed);
}
