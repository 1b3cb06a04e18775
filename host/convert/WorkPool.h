// A fixed set of threads that take items one at a time, in the order given,
// until all are taken or handing out stops: a long item keeps one thread
// busy while the others go on through the rest.
#ifndef WORK_POOL_H
#define WORK_POOL_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkPool {
public:
	// job(item) runs once for each item number 0..count-1 handed out.
	using Job = std::function<void(size_t item)>;

	// Starts min(threads, count) threads at once (at least one when count >
	// 0), or as many of them as the system lets it start; throws
	// std::system_error when it can start none.
	WorkPool(size_t count, int threads, Job job);
	// Stops handing out and joins the threads.
	~WorkPool();
	WorkPool(const WorkPool&) = delete;
	WorkPool& operator=(const WorkPool&) = delete;

	// No item is handed out after this; running ones go on.
	void StopHandingOut();
	// Waits at most timeout for every thread to finish; true when they have.
	bool WaitFor(std::chrono::milliseconds timeout);
	void Join();

	int Threads() const { return int(fThreads.size()); }

	// The number of cores this process may run on (its affinity mask).
	static int AvailableCores();

private:
	void _Work();

	const size_t fCount;
	Job fJob;
	std::atomic<size_t> fNext{0};
	std::atomic<bool> fStopped{false};
	std::mutex fLock;
	std::condition_variable fFinished;
	int fRunning = 0;
	std::vector<std::thread> fThreads;
};

#endif
