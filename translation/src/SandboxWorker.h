// The roster's side of one transkit-worker process: starting it, one call at
// a time over its socket, the watch on its CPU time, and the words for why
// it stopped. Destroying it kills and reaps the process.
#ifndef SANDBOX_WORKER_H
#define SANDBOX_WORKER_H

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Message.h"
#include "SandboxProtocol.h"
#include "TranslatorRoster.h"

class SandboxZygote;

class SandboxWorker {
public:
	// Starts a worker on the add-ons at paths (their order is their index),
	// forked by zygote when that is not null and serves those add-ons, else
	// spawned, and waits for it to say it is ready. Null with *error on
	// failure.
	static std::unique_ptr<SandboxWorker> Start(const std::vector<std::string>& paths,
		const sandbox_limits& limits, const std::shared_ptr<SandboxZygote>& zygote,
		std::string* error);
	// The same without the wait: a worker that gets ready while its roster
	// goes on, for AwaitReady later.
	static std::unique_ptr<SandboxWorker> Launch(const std::vector<std::string>& paths,
		const sandbox_limits& limits, const std::shared_ptr<SandboxZygote>& zygote,
		std::string* error);
	// Waits for a launched worker to say it is ready; false with *error.
	bool AwaitReady(std::string* error);
	~SandboxWorker();
	SandboxWorker(const SandboxWorker&) = delete;
	SandboxWorker& operator=(const SandboxWorker&) = delete;

	// The add-on files it was started on.
	const std::vector<std::string>& Paths() const { return fPaths; }
	// Kills it without waiting: the destructor reaps it.
	void Hangup();
	// Kills one forked straight (which dies with this process anyway) and
	// leaves its reaping to a thread of its own, so that a roster ending
	// as its process ends does not wait for the worker's memory (a large
	// bitmap's memory file among it) to be torn down. Others are left to
	// the destructor.
	void Abandon();
	// False once it stopped, or when an idle one hung up or spoke.
	bool Usable();

	// The memory file of slot 0 or 1, as the roster reads and writes it.
	int SlotDescriptor(uint32 slot) const { return fSlots[slot & 1]; }

	// One call: request, with extension flattened when it is not null, and
	// descriptor (when not -1) sent along; the reply's status, with
	// extension replaced by what the add-on left in it. B_ADDON_STOPPED when
	// the worker was stopped, *stopReason then saying why ("it tried a
	// forbidden call (openat)").
	// output, when not -1, is a regular file a Translate into
	// sandbox::kOutputSlot writes straight into, sent along and closed by
	// the worker when the call returns.
	// filler, when given, answers the worker's asks for more of a source the
	// roster fills as it is read: it fills the slot up to the bytes asked
	// for and says in its request how far it got.
	typedef std::function<void(int64 need, sandbox::Request* more)> SourceFiller;
	status_t Call(sandbox::Request request, BMessage* extension, sandbox::Reply* reply,
		std::string* stopReason, int descriptor = -1, const SourceFiller& filler = nullptr,
		int output = -1);

private:
	SandboxWorker() = default;
	// Its CPU clock and the socket's receive timeout, once it runs.
	void Watch();
	// Whether it runs: a worker asked of the fork server has its pid
	// collected first.
	bool Forked();
	// Receives size bytes, watching the CPU time the worker spends in the
	// call (from fIdleCpu).
	bool Receive(void* buffer, size_t size, std::string* stopReason);
	// One receive of at most size bytes into buffer, as soon as any come;
	// -1 (the worker stopped, *stopReason says why) when none will.
	ssize_t Wait(char* buffer, size_t size, std::string* stopReason);
	// Waits for a reply and its flattened settings (kept in fExtension).
	bool Await(sandbox::Reply* reply, std::string* stopReason);
	// Kills the worker (when still running), reaps it and says why it ended.
	std::string Stop(const std::string& known);

	pid_t fPid = -1;
	bool fStraight = false;  // forked straight from this process
	// The fork server that was asked for it, and the ticket to collect its
	// pid by (0 once collected, or when it was spawned).
	std::shared_ptr<SandboxZygote> fZygote;
	uint64 fTicket = 0;
	clockid_t fClock = 0;  // its CPU time
	int fSocket = -1;
	int fSlots[2] = {-1, -1};
	bool fStopped = false;
	int64 fCpuSeconds = 0;
	int64 fMemoryBytes = 0;
	std::vector<std::string> fPaths;
	std::vector<char> fExtension;
	// Its CPU time when its last call ended.
	double fIdleCpu = 0;
	// Bytes received and not yet taken: fInbox[fInStart, fInEnd).
	std::vector<char> fInbox;
	size_t fInStart = 0;
	size_t fInEnd = 0;
};

#endif
