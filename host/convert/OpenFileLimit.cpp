/*
 * Raises the process's soft limit on open files, then splits a given limit between threads and
 * waiting outputs after holding back a fixed reserve.
 */
#include "OpenFileLimit.h"

#include <algorithm>
#include <sys/resource.h>

namespace {

const size_t kReserved = 32;
const size_t kPerThread = 3;
const size_t kMostWaiting = 1024;

}  // namespace

size_t RaiseOpenFileLimit()
{
	struct rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
		return 1024;
	if (limit.rlim_cur < limit.rlim_max) {
		struct rlimit raised = limit;
		raised.rlim_cur = limit.rlim_max;
		if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
			limit = raised;
	}
	if (limit.rlim_cur == RLIM_INFINITY)
		return size_t(1) << 20;
	return size_t(limit.rlim_cur);
}

OpenFileShare ShareOpenFiles(size_t limit, int threads)
{
	OpenFileShare share;
	size_t usable = limit > kReserved ? limit - kReserved : 0;
	// Dividing by one more than kPerThread leaves each thread a waiting output too: limit 256 and
	// 100 threads give usable 224, fit 56, 56 threads and 56 waiting.
	size_t fit = std::max<size_t>(1, usable / (kPerThread + 1));
	share.threads = threads < 1 ? 1 : int(std::min<size_t>(size_t(threads), fit));
	size_t left = usable > kPerThread * size_t(share.threads)
		? usable - kPerThread * size_t(share.threads)
		: 0;
	share.waiting = std::max<size_t>(1, std::min(kMostWaiting, left));
	return share;
}
