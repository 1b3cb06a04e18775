#include "SandboxPool.h"

SandboxPool::~SandboxPool()
{
	// Each ends on its own CPU meanwhile: a process's address space takes
	// a while to tear down, and waiting for one after another adds those
	// up.
	for (const auto& worker : fIdle) {
		worker->Hangup();
		worker->Abandon();
	}
	if (fLaunched != nullptr) {
		fLaunched->Hangup();
		fLaunched->Abandon();
	}
	if (fZygote != nullptr)
		fZygote->Hangup();
}

void SandboxPool::SetLimits(const sandbox_limits& limits)
{
	std::vector<std::unique_ptr<SandboxWorker>> dropped;
	std::unique_ptr<SandboxWorker> launched;
	std::lock_guard guard(fLock);
	fLimits = limits;
	dropped.swap(fIdle);
	launched.swap(fLaunched);
}

sandbox_limits SandboxPool::Limits() const
{
	std::lock_guard guard(fLock);
	return fLimits;
}

std::shared_ptr<SandboxZygote> SandboxPool::Zygote(const std::vector<std::string>& paths)
{
	// One call at a time needs one worker at a time, forked straight from
	// this process (SandboxWorker::Launch): a server would be one process
	// more to start and end.
	if (fLimits.oneAtATime)
		return nullptr;
	if (fZygote == nullptr || fZygote->Paths() != paths) {
		std::shared_ptr<SandboxZygote> started = SandboxZygote::Start(paths, fLimits.memoryBytes);
		if (started != nullptr)
			fZygote = std::move(started);
	}
	return fZygote;
}

void SandboxPool::Prepare(const std::vector<std::string>& paths)
{
	std::unique_ptr<SandboxWorker> dropped;
	std::lock_guard guard(fLock);
	if (fLaunched != nullptr && fLaunched->Paths() == paths)
		return;
	std::shared_ptr<SandboxZygote> zygote = Zygote(paths);
	std::string error;
	dropped = std::move(fLaunched);
	// A launch that fails here is met again, with its words, by the first
	// call.
	fLaunched = SandboxWorker::Launch(paths, fLimits, zygote, &error);
}

std::unique_ptr<SandboxWorker> SandboxPool::Take(const std::vector<std::string>& paths,
	std::string* error)
{
	sandbox_limits limits;
	std::shared_ptr<SandboxZygote> zygote;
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
		if (fLaunched != nullptr) {
			// One started on other add-ons (the roster loaded more since)
			// is of no use.
			std::unique_ptr<SandboxWorker> worker = std::move(fLaunched);
			guard.unlock();
			std::string ignored;
			if (worker->Paths() == paths && worker->AwaitReady(&ignored))
				return worker;
			// It failed to start: a fresh start says why.
			worker.reset();
			guard.lock();
		}
		limits = fLimits;
		zygote = Zygote(paths);
	}
	return SandboxWorker::Start(paths, limits, zygote, error);
}

void SandboxPool::Give(std::unique_ptr<SandboxWorker> worker)
{
	if (worker == nullptr || !worker->Usable())
		return;
	std::lock_guard guard(fLock);
	fIdle.push_back(std::move(worker));
}
