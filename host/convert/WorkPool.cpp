/*
 * Runs a job over item numbers on threads that each claim the next number from a shared atomic
 * counter, so none is handed out twice. fRunning, guarded by fLock, counts the threads not yet
 * finished, and the last one out wakes WaitFor. Stopping only prevents further claims, so a job
 * already running completes before Join returns.
 */
#include "WorkPool.h"

#include <sched.h>
#include <system_error>
#include <unistd.h>

WorkPool::WorkPool(size_t count, int threads, Job job) :
	fCount(count),
	fJob(std::move(job))
{
	size_t wanted = threads < 1 ? 1 : size_t(threads);
	if (wanted > count)
		wanted = count;
	// Held until every thread is started and counted: one that finishes early must wait here
	// before it lowers fRunning.
	std::lock_guard<std::mutex> lock(fLock);
	for (size_t i = 0; i < wanted; i++) {
		try {
			fThreads.emplace_back([this] { _Work(); });
		} catch (const std::system_error&) {
			// The threads that started take every item; with none the
			// failure is the caller's.
			if (fThreads.empty())
				throw;
			break;
		}
		fRunning++;
	}
}

WorkPool::~WorkPool()
{
	StopHandingOut();
	Join();
}

void WorkPool::_Work()
{
	while (!fStopped.load(std::memory_order_acquire)) {
		size_t item = fNext.fetch_add(1, std::memory_order_relaxed);
		if (item >= fCount)
			break;
		fJob(item);
	}
	std::lock_guard<std::mutex> lock(fLock);
	if (--fRunning == 0)
		fFinished.notify_all();
}

void WorkPool::StopHandingOut()
{
	fStopped.store(true, std::memory_order_release);
}

bool WorkPool::WaitFor(std::chrono::milliseconds timeout)
{
	std::unique_lock<std::mutex> lock(fLock);
	return fFinished.wait_for(lock, timeout, [this] { return fRunning == 0; });
}

void WorkPool::Join()
{
	for (std::thread& thread : fThreads) {
		// Skips threads already joined, so the destructor can follow an explicit Join.
		if (thread.joinable())
			thread.join();
	}
}

int WorkPool::AvailableCores()
{
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof(set), &set) == 0) {
		int count = CPU_COUNT(&set);
		if (count > 0)
			return count;
	}
	long online = sysconf(_SC_NPROCESSORS_ONLN);
	return online > 0 ? int(online) : 1;
}
