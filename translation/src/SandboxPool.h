// The idle workers of a sandboxed roster: a call takes one (or starts one),
// gives it back when done, so a thread that translates file after file
// reuses the worker it started. The pool also holds the fork server its
// workers are forked by where it could start one (SandboxZygote.h), and
// the first worker, started ahead of need.
#ifndef SANDBOX_POOL_H
#define SANDBOX_POOL_H

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SandboxWorker.h"
#include "SandboxZygote.h"

class SandboxPool {
public:
	// Stops every worker before any is waited for, then the fork server.
	~SandboxPool();

	// The limits of the workers started from now on; those idle are dropped.
	void SetLimits(const sandbox_limits& limits);
	sandbox_limits Limits() const;

	// Gets ready for calls on these add-ons: the fork server, while this
	// process has no other thread, and a first worker that starts while the
	// caller goes on.
	void Prepare(const std::vector<std::string>& paths);

	// An idle worker on exactly these add-ons, else a new one (null with
	// *error when it cannot start).
	std::unique_ptr<SandboxWorker> Take(const std::vector<std::string>& paths, std::string* error);
	// Keeps a worker that can serve again; a stopped one is dropped.
	void Give(std::unique_ptr<SandboxWorker> worker);

private:
	// The fork server on paths, started when there is none on them and
	// this process may fork one (SandboxZygote::Start). Called with the lock
	// held.
	std::shared_ptr<SandboxZygote> Zygote(const std::vector<std::string>& paths);

	mutable std::mutex fLock;
	sandbox_limits fLimits;
	std::shared_ptr<SandboxZygote> fZygote;
	std::vector<std::unique_ptr<SandboxWorker>> fIdle;
	// Started by Prepare and not yet ready.
	std::unique_ptr<SandboxWorker> fLaunched;
};

#endif
