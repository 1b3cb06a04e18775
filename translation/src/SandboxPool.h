// The idle workers of a sandboxed roster: a call takes one (or starts one),
// gives it back when done, so a thread that translates file after file
// reuses the worker it started.
#ifndef SANDBOX_POOL_H
#define SANDBOX_POOL_H

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SandboxWorker.h"

class SandboxPool {
public:
	// The limits of the workers started from now on; those idle are dropped.
	void SetLimits(const sandbox_limits& limits);
	sandbox_limits Limits() const;

	// An idle worker on exactly these add-ons, else a new one (null with
	// *error when it cannot start).
	std::unique_ptr<SandboxWorker> Take(const std::vector<std::string>& paths, std::string* error);
	// Keeps a worker that can serve again; a stopped one is dropped.
	void Give(std::unique_ptr<SandboxWorker> worker);

private:
	mutable std::mutex fLock;
	sandbox_limits fLimits;
	std::vector<std::unique_ptr<SandboxWorker>> fIdle;
};

#endif
