// The sandbox's fork server: a process forked from the roster's own while
// that has no other thread, which loads the add-ons (already mapped in the
// roster, so no second loading of their libraries), keeps nothing else (no
// descriptor but its socket to the roster, no environment but where the
// add-ons' settings files are, no signal handler) and forks a worker for
// each roster call that needs one. A worker so made is confined exactly as
// a transkit-worker is: it runs the same service (WorkerService.h), which
// sets the limits and installs the filter before it serves. It is forked
// with CLONE_PARENT, so it is the roster's child, reaped and watched as a
// spawned worker is. Where the roster's process has threads already (a
// fork would copy a lock another thread holds), or much address space (a
// forked worker's limit holds its copy), there is no server and workers
// are spawned.
#ifndef SANDBOX_ZYGOTE_H
#define SANDBOX_ZYGOTE_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include "TranslatorRoster.h"

class SandboxZygote {
public:
	// Forks the server on the add-ons at paths; null when this process has
	// other threads, has more than a quarter of workerMemory (the workers'
	// address space limit, 0 for none) mapped already, or the fork failed.
	static std::unique_ptr<SandboxZygote> Start(const std::vector<std::string>& paths,
		int64 workerMemory);
	// Hangs up; the server ends and is reaped. Its workers hold it, so
	// every ticket is collected by then.
	~SandboxZygote();
	SandboxZygote(const SandboxZygote&) = delete;
	SandboxZygote& operator=(const SandboxZygote&) = delete;

	const std::vector<std::string>& Paths() const { return fPaths; }
	// Hangs up without waiting: the server ends meanwhile, and no worker is
	// forked from now on.
	void Hangup();

	// Asks for a worker on the socket and the two memory slots (the
	// roster's descriptors; the worker gets copies as 3, 4 and 5) with the
	// limits, without waiting: the ticket to collect it by, 0 when the
	// server is gone.
	uint64 Fork(int socket, int slot0, int slot1, const sandbox_limits& limits);
	// Forks one worker on the add-ons at paths straight from this process,
	// with no server, on the socket and the two memory slots (copied to 3, 4
	// and 5 in the worker) with the limits: its pid, a child of this
	// process; -1 where a server could not be started either (threads, much
	// address space) or the fork failed.
	static pid_t ForkWorker(const std::vector<std::string>& paths, int socket, int slot0, int slot1,
		const sandbox_limits& limits);
	// The pid of the worker of ticket, a child of this process, or -1 when
	// it could not be forked. Each ticket is collected once.
	pid_t Collect(uint64 ticket);

private:
	SandboxZygote() = default;
	// Stops asking a server that failed.
	void Fail();

	std::mutex fLock;  // the socket, the tickets
	int fControl = -1;
	pid_t fPid = -1;
	std::vector<std::string> fPaths;
	// The server answers in the order it was asked: the ticket of the next
	// answer, of the next request, and answers read for tickets not yet
	// collected.
	uint64 fAnswered = 1;
	uint64 fAsked = 1;
	std::map<uint64, pid_t> fAnswers;
};

#endif
