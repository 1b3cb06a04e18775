#include "MemoryBudget.h"

#include <cctype>
#include <climits>
#include <unistd.h>

MemoryBudget::MemoryBudget(int64 limit) :
	fLimit(limit)
{
}

bool MemoryBudget::Admit(int64 bytes)
{
	std::unique_lock<std::mutex> lock(fLock);
	auto fits = [&] {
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
	size_t i = 0;
	uint64 value = 0;
	while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) {
		if (value > (uint64(INT64_MAX) - 9) / 10)
			return false;
		value = value * 10 + uint64(text[i] - '0');
		i++;
	}
	if (i == 0)
		return false;
	int shift = 0;
	if (i < text.size()) {
		switch (toupper(static_cast<unsigned char>(text[i]))) {
			case 'K': shift = 10; break;
			case 'M': shift = 20; break;
			case 'G': shift = 30; break;
			case 'T': shift = 40; break;
			case 'B':
				shift = 0;
				i--;
				break;
			default: return false;
		}
		i++;
		std::string rest = text.substr(i);
		if (!(rest.empty() || rest == "B" || rest == "b"
				|| (shift > 0 && (rest == "iB" || rest == "ib"))))
			return false;
	}
	if (value == 0 || value > (uint64(INT64_MAX) >> shift))
		return false;
	*bytes = int64(value << shift);
	return true;
}
