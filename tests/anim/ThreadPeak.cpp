// Preloaded into a program (LD_PRELOAD), counts the threads it runs at once:
// every pthread_create, std::thread's and OpenMP's alike, passes through
// here, and each thread is counted from its creation until its start routine
// returns or it exits. At exit the most there ever were, the main thread
// included, is written as a decimal number to the file THREAD_PEAK_FILE
// names.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace {

std::atomic<int> sRunning{1};
std::atomic<int> sPeak{1};

struct Start {
	void* (*routine)(void*);
	void* argument;
};

// Counts its thread out however it ends (pthread_exit unwinds it too).
struct Leaving {
	~Leaving() { sRunning--; }
};

void* Run(void* data)
{
	Start start = *static_cast<Start*>(data);
	delete static_cast<Start*>(data);
	Leaving leaving;
	return start.routine(start.argument);
}

__attribute__((destructor)) void WritePeak()
{
	const char* path = getenv("THREAD_PEAK_FILE");
	if (path == nullptr)
		return;
	if (FILE* file = fopen(path, "w")) {
		fprintf(file, "%d\n", sPeak.load());
		fclose(file);
	}
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
	void* (*routine)(void*), void* argument)
{
	using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
	static const Create sCreate = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
	Start* start = new (std::nothrow) Start{routine, argument};
	if (start == nullptr)
		return EAGAIN;
	int running = ++sRunning;
	for (int peak = sPeak.load(); running > peak && !sPeak.compare_exchange_weak(peak, running);) {
	}
	int result = sCreate(thread, attributes, Run, start);
	if (result != 0) {
		sRunning--;
		delete start;
	}
	return result;
}
