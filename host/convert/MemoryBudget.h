// The memory a convert job lets its running translations take together.
// Each translation is admitted with its estimated peak; it starts only when
// that fits beside the ones running. One larger than the whole budget starts
// when nothing else runs, and nothing starts beside it.
#ifndef MEMORY_BUDGET_H
#define MEMORY_BUDGET_H

#include <condition_variable>
#include <mutex>

#include <string>

#include "SupportDefs.h"

class MemoryBudget {
public:
	explicit MemoryBudget(int64 limit);

	// Blocks until bytes may be taken. False (nothing taken) when the
	// budget was cancelled before.
	bool Admit(int64 bytes);
	void Release(int64 bytes);
	// Wakes every waiting Admit, which then returns false.
	void Cancel();

	int64 Limit() const { return fLimit; }
	// The most held at once so far.
	int64 Peak() const;

	// Half of the physical memory: the default limit.
	static int64 DefaultLimit();

private:
	mutable std::mutex fLock;
	std::condition_variable fChanged;
	const int64 fLimit;
	int64 fInUse = 0;
	int64 fPeak = 0;
	int fRunning = 0;
	int fWaiting = 0;  // Admit calls waiting for room
	bool fCancelled = false;
};

// Parses a size: a number of bytes with an optional K, M, G or T (powers of
// 1024, an optional "B" or "iB" after it). False for anything else or for 0.
bool ParseByteSize(const std::string& text, int64* bytes);

#endif
