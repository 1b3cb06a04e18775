/*
 * Holds the shared alpha threshold and lets a message override it for one lookup.
 */
#include "AlphaThreshold.h"

std::atomic<int32> alphaThreshold{1};

int32 LookupThreshold(const BMessage* settings)
{
	int32 threshold = alphaThreshold.load(std::memory_order_relaxed);
	if (settings != nullptr)
		settings->FindInt32("threshold", &threshold);
	return threshold;
}
