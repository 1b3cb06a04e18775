#include "SandboxPool.h"

void SandboxPool::SetLimits(const sandbox_limits& limits)
{
	std::vector<std::unique_ptr<SandboxWorker>> dropped;
	std::lock_guard guard(fLock);
	fLimits = limits;
	dropped.swap(fIdle);
}

sandbox_limits SandboxPool::Limits() const
{
	std::lock_guard guard(fLock);
	return fLimits;
}

std::unique_ptr<SandboxWorker> SandboxPool::Take(const std::vector<std::string>& paths,
	std::string* error)
{
	sandbox_limits limits;
	{
		std::unique_lock guard(fLock);
		while (!fIdle.empty()) {
			std::unique_ptr<SandboxWorker> worker = std::move(fIdle.back());
			fIdle.pop_back();
			// One on other add-ons (the roster has loaded more since) or one
			// that died while idle is dropped, outside the lock.
			if (worker->Paths() == paths && worker->Usable())
				return worker;
			guard.unlock();
			worker.reset();
			guard.lock();
		}
		limits = fLimits;
	}
	return SandboxWorker::Start(paths, limits, error);
}

void SandboxPool::Give(std::unique_ptr<SandboxWorker> worker)
{
	if (worker == nullptr || !worker->Usable())
		return;
	std::lock_guard guard(fLock);
	fIdle.push_back(std::move(worker));
}
