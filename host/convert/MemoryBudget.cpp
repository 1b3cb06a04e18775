/*
 * Admits work against a byte limit with a mutex and a condition variable. Each successful Admit
 * needs one Release with the same byte count, or the sums that later calls test go wrong.
 */
#include "MemoryBudget.h"

#include <climits>
#include <unistd.h>

#include "NumberText.h"

MemoryBudget::MemoryBudget(int64 limit) :
	fLimit(limit)
{
}

bool MemoryBudget::Admit(int64 bytes)
{
	std::unique_lock<std::mutex> lock(fLock);
	auto fits = [&] {
		// Subtracting avoids overflow in fInUse + bytes. With a limit of 100 and 70 in use, 30
		// fits and 31 waits.
		return fCancelled || fRunning == 0 || (fInUse <= fLimit && bytes <= fLimit - fInUse);
	};
	if (!fits()) {
		fWaiting++;
		fChanged.wait(lock, fits);
		fWaiting--;
	}
	if (fCancelled)
		return false;
	fInUse += bytes;
	fRunning++;
	if (fInUse > fPeak)
		fPeak = fInUse;
	return true;
}

void MemoryBudget::Release(int64 bytes)
{
	bool waiting;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fInUse -= bytes;
		fRunning--;
		waiting = fWaiting > 0;
	}
	// Wakes all, since the waiters may ask for different sizes and one woken alone might not fit.
	if (waiting)
		fChanged.notify_all();
}

void MemoryBudget::Cancel()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fCancelled = true;
	}
	fChanged.notify_all();
}

int64 MemoryBudget::Peak() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fPeak;
}

int64 MemoryBudget::DefaultLimit()
{
	long pages = sysconf(_SC_PHYS_PAGES);
	long pageSize = sysconf(_SC_PAGESIZE);
	if (pages <= 0 || pageSize <= 0)
		return int64(1) << 30;
	return int64(pages) / 2 * pageSize;
}

bool ParseByteSize(const std::string& text, int64* bytes)
{
	return ReadNumber(text, {NumberKind::kByteSize, 1, INT64_MAX}, bytes);
}
