/*
 * Copies the shared alpha threshold into per-call settings, which a message may override.
 */
#include "AlphaThreshold.h"

std::atomic<int32> alphaThreshold{XpmSettings{}.threshold};

int32 LookupThreshold(const BMessage* settings)
{
	XpmSettings call{alphaThreshold.load(std::memory_order_relaxed)};
	ApplyTable(XpmSettingsTable(), settings, &call);
	return call.threshold;
}
