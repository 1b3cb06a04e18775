#include "SandboxWorker.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <seccomp.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AddOnPlaces.h"
#include "SandboxZygote.h"

namespace {

// The roster's receive buffer of one worker's replies.
constexpr size_t kInboxSize = 64 << 10;

// The worker program: bin/ of the build tree beside the library's lib/,
// else transkit/ in the library's directory (an install).
std::string WorkerProgram()
{
	Dl_info self;
	if (dladdr(reinterpret_cast<void*>(&WorkerProgram), &self) == 0 || self.dli_fname == nullptr)
		return "transkit-worker";
	char* resolved = realpath(self.dli_fname, nullptr);
	std::string library = resolved != nullptr ? resolved : self.dli_fname;
	free(resolved);
	std::string directory = library.substr(0, library.rfind('/'));
	std::string built = directory.substr(0, directory.rfind('/')) + "/bin/transkit-worker";
	if (Exists(built))
		return built;
	return directory + "/transkit/transkit-worker";
}

// A descriptor moved above the ones the worker gets, close-on-exec, so that
// the worker's dup2 onto 3, 4 and 5 never overwrites another. The lowest
// free one above them: a process may have few descriptors to spare.
int High(int fd)
{
	if (fd < 0 || fd > sandbox::kSlotDescriptors[1])
		return fd;
	int high = fcntl(fd, F_DUPFD_CLOEXEC, sandbox::kSlotDescriptors[1] + 1);
	close(fd);
	return high;
}

bool SendAll(int fd, const void* buffer, size_t size)
{
	const char* at = static_cast<const char*>(buffer);
	while (size > 0) {
		ssize_t put = send(fd, at, size, MSG_NOSIGNAL);
		if (put < 0 && errno == EINTR)
			continue;
		if (put <= 0)
			return false;
		at += put;
		size -= size_t(put);
	}
	return true;
}

// Sends the first bytes with the descriptors (count of them, at most two)
// as SCM_RIGHTS, then the rest.
bool SendWith(int fd, const int* descriptors, size_t count, const void* buffer, size_t size)
{
	if (count == 0)
		return SendAll(fd, buffer, size);
	struct iovec part = {const_cast<void*>(buffer), size};
	alignas(struct cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
	struct msghdr message { };
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	message.msg_control = control;
	message.msg_controllen = CMSG_SPACE(count * sizeof(int));
	struct cmsghdr* header = CMSG_FIRSTHDR(&message);
	header->cmsg_level = SOL_SOCKET;
	header->cmsg_type = SCM_RIGHTS;
	header->cmsg_len = CMSG_LEN(count * sizeof(int));
	memcpy(CMSG_DATA(header), descriptors, count * sizeof(int));
	ssize_t put;
	do {
		put = sendmsg(fd, &message, MSG_NOSIGNAL);
	} while (put < 0 && errno == EINTR);
	if (put <= 0)
		return false;
	return SendAll(fd, static_cast<const char*>(buffer) + put, size - size_t(put));
}

// The CPU time of a worker's whole life: ten calls at their limit, at least
// a minute; none without a limit of each call.
int64 LifetimeCpu(int64 callSeconds)
{
	return callSeconds > 0 ? std::max<int64>(60, 10 * callSeconds) : 0;
}

double CpuSeconds(clockid_t clock)
{
	struct timespec used { };
	if (clock_gettime(clock, &used) != 0)
		return 0;
	return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

std::string CallName(int number)
{
	char* name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, number);
	std::string text = name != nullptr ? name : "system call " + std::to_string(number);
	free(name);
	return text;
}

std::string SignalWords(int signal)
{
	const char* name = sigabbrev_np(signal);
	return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

}  // namespace

std::unique_ptr<SandboxWorker> SandboxWorker::Start(const std::vector<std::string>& paths,
	const sandbox_limits& limits, const std::shared_ptr<SandboxZygote>& zygote, std::string* error)
{
	std::unique_ptr<SandboxWorker> worker = Launch(paths, limits, zygote, error);
	// A server that could not fork it: spawned instead.
	if (worker != nullptr && !worker->Forked())
		worker = Launch(paths, limits, nullptr, error);
	if (worker == nullptr || !worker->AwaitReady(error))
		return nullptr;
	return worker;
}

bool SandboxWorker::Forked()
{
	if (fTicket != 0) {
		fPid = fZygote->Collect(fTicket);
		fTicket = 0;
		if (fPid > 0)
			Watch();
	}
	return fPid > 0;
}

std::unique_ptr<SandboxWorker> SandboxWorker::Launch(const std::vector<std::string>& paths,
	const sandbox_limits& limits, const std::shared_ptr<SandboxZygote>& zygote, std::string* error)
{
	std::unique_ptr<SandboxWorker> worker(new SandboxWorker);
	worker->fPaths = paths;
	worker->fCpuSeconds = limits.cpuSeconds;
	worker->fMemoryBytes = limits.memoryBytes;
	int pair[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
		*error = std::string("cannot make the worker's socket: ") + strerror(errno);
		return nullptr;
	}
	worker->fSocket = High(pair[0]);
	int theirs = High(pair[1]);
	worker->fSlots[0] = High(memfd_create("transkit-slot-0", MFD_CLOEXEC));
	worker->fSlots[1] = High(memfd_create("transkit-slot-1", MFD_CLOEXEC));
	if (worker->fSocket < 0 || theirs < 0 || worker->fSlots[0] < 0 || worker->fSlots[1] < 0) {
		*error = std::string("cannot make the worker's descriptors: ") + strerror(errno);
		if (theirs >= 0)
			close(theirs);
		return nullptr;
	}

	// Forked by the fork server when there is one on these add-ons, else
	// spawned.
	// The server is asked and not waited for: the worker's pid is collected
	// when it is first needed.
	if (zygote != nullptr && zygote->Paths() == paths) {
		sandbox_limits forked = limits;
		forked.cpuSeconds = LifetimeCpu(limits.cpuSeconds);
		worker->fTicket = zygote->Fork(theirs, worker->fSlots[0], worker->fSlots[1], forked);
	}
	if (worker->fTicket != 0) {
		worker->fZygote = zygote;
		close(theirs);
		return worker;
	}
	// One call at a time, with no server: forked straight from this
	// process where it may be.
	if (zygote == nullptr && limits.oneAtATime) {
		sandbox_limits forked = limits;
		forked.cpuSeconds = LifetimeCpu(limits.cpuSeconds);
		worker->fPid = SandboxZygote::ForkWorker(paths, theirs, worker->fSlots[0],
			worker->fSlots[1], forked);
		if (worker->fPid > 0) {
			close(theirs);
			worker->fStraight = true;
			worker->Watch();
			return worker;
		}
		worker->fPid = -1;
	}
	std::string program = WorkerProgram();
	std::string memory = std::to_string(limits.memoryBytes);
	std::string output = std::to_string(limits.outputBytes);
	std::string lifetime = std::to_string(LifetimeCpu(limits.cpuSeconds));
	std::vector<char*> argv = {program.data(), memory.data(), output.data(), lifetime.data()};
	for (std::string& path : worker->fPaths)
		argv.push_back(path.data());
	argv.push_back(nullptr);
	// Only what the add-ons read as they load, which the worker forgets
	// before its filter.
	std::vector<std::string> settings;
	for (const char* name : sandbox::kWorkerEnvironment) {
		if (const char* value = getenv(name); value != nullptr)
			settings.push_back(std::string(name) + "=" + value);
	}
	std::vector<char*> environment;
	for (std::string& entry : settings)
		environment.push_back(entry.data());
	environment.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	for (int fd = 0; fd < 3; fd++)
		posix_spawn_file_actions_addclose(&actions, fd);
	posix_spawn_file_actions_adddup2(&actions, theirs, sandbox::kSocketDescriptor);
	posix_spawn_file_actions_adddup2(&actions, worker->fSlots[0], sandbox::kSlotDescriptors[0]);
	posix_spawn_file_actions_adddup2(&actions, worker->fSlots[1], sandbox::kSlotDescriptors[1]);
	posix_spawn_file_actions_addclosefrom_np(&actions, sandbox::kSlotDescriptors[1] + 1);
	// No signal blocked or ignored, whatever the calling thread has.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t signals;
	sigemptyset(&signals);
	posix_spawnattr_setsigmask(&attributes, &signals);
	for (int signal = 1; signal < 32; signal++) {
		if (signal != SIGKILL && signal != SIGSTOP)
			sigaddset(&signals, signal);
	}
	posix_spawnattr_setsigdefault(&attributes, &signals);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
	int spawned = posix_spawn(&worker->fPid, program.c_str(), &actions, &attributes, argv.data(),
		environment.data());
	posix_spawnattr_destroy(&attributes);
	posix_spawn_file_actions_destroy(&actions);
	close(theirs);
	if (spawned != 0) {
		worker->fPid = -1;
		*error = "cannot start " + program + ": " + strerror(spawned);
		return nullptr;
	}
	worker->Watch();
	return worker;
}

void SandboxWorker::Watch()
{
	if (clock_getcpuclockid(fPid, &fClock) != 0)
		fCpuSeconds = 0;
	struct timeval second = {1, 0};
	setsockopt(fSocket, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof(second));
}

bool SandboxWorker::AwaitReady(std::string* error)
{
	if (!Forked()) {
		*error = "the sandbox worker did not start: its fork server failed";
		return false;
	}
	sandbox::Reply ready;
	std::string reason;
	if (Await(&ready, &reason) && ready.kind == sandbox::Kind::kReady && ready.status != B_OK) {
		BMessage note;
		const char* words = nullptr;
		if (note.Unflatten(fExtension.data(), fExtension.size()) == B_OK
			&& note.FindString("error", &words) == B_OK)
			reason = words;
	}
	if (ready.kind != sandbox::Kind::kReady || ready.status != B_OK) {
		*error
			= "the sandbox worker did not start" + (reason.empty() ? std::string() : ": " + reason);
		return false;
	}
	if (fCpuSeconds > 0)
		fIdleCpu = CpuSeconds(fClock);
	return true;
}

SandboxWorker::~SandboxWorker()
{
	Forked();
	if (fPid > 0)
		Stop("");
	for (int fd : {fSocket, fSlots[0], fSlots[1]}) {
		if (fd >= 0)
			close(fd);
	}
}

void SandboxWorker::Hangup()
{
	if (Forked())
		kill(fPid, SIGKILL);
}

void SandboxWorker::Abandon()
{
	if (!fStraight || fPid <= 0)
		return;
	kill(fPid, SIGKILL);
	pid_t pid = fPid;
	try {
		std::thread([pid] {
			int status = 0;
			while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
			}
		}).detach();
	} catch (...) {
		// No thread to spare: reaped here.
		return;
	}
	fPid = -1;
	fStopped = true;
}

bool SandboxWorker::Usable()
{
	if (fStopped || fPid <= 0)
		return false;
	// An idle worker has nothing to say: anything readable is a hang-up or
	// words out of turn. One past half its life's CPU time (as read when
	// its last call ended: idle, it spends none) is retired, so that no
	// call meets that limit.
	struct pollfd watch = {fSocket, POLLIN, 0};
	if (fInEnd > fInStart || poll(&watch, 1, 0) != 0
		|| (fCpuSeconds > 0 && fIdleCpu > double(LifetimeCpu(fCpuSeconds)) / 2)) {
		Stop("");
		return false;
	}
	return true;
}

std::string SandboxWorker::Stop(const std::string& known)
{
	fStopped = true;
	if (fPid <= 0)
		return known;
	kill(fPid, SIGKILL);
	int status = 0;
	while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
	}
	fPid = -1;
	if (!known.empty())
		return known;
	if (WIFSIGNALED(status)) {
		int signal = WTERMSIG(status);
		if (signal == SIGSYS)
			return "it tried a forbidden call";
		if (signal == SIGKILL)
			return "it was killed (SIGKILL)";
		return "it crashed (" + SignalWords(signal) + ")";
	}
	return "it exited (status " + std::to_string(WEXITSTATUS(status)) + ")";
}

bool SandboxWorker::Receive(void* buffer, size_t size, std::string* stopReason)
{
	char* at = static_cast<char*>(buffer);
	while (size > 0) {
		if (fInEnd > fInStart) {
			size_t take = std::min(size, fInEnd - fInStart);
			memcpy(at, fInbox.data() + fInStart, take);
			fInStart += take;
			at += take;
			size -= take;
			continue;
		}
		fInStart = fInEnd = 0;
		if (fInbox.empty())
			fInbox.resize(kInboxSize);
		// A large read goes straight into place.
		char* into = size >= fInbox.size() ? at : fInbox.data();
		size_t room = size >= fInbox.size() ? size : fInbox.size();
		ssize_t got = Wait(into, room, stopReason);
		if (got <= 0)
			return false;
		if (into == at) {
			at += got;
			size -= size_t(got);
		} else {
			fInEnd = size_t(got);
		}
	}
	return true;
}

ssize_t SandboxWorker::Wait(char* buffer, size_t size, std::string* stopReason)
{
	// Most replies come within the socket's receive timeout (a second): a
	// blocking receive then costs one system call. Only a call that runs
	// longer has its CPU time read.
	for (;;) {
		ssize_t got = recv(fSocket, buffer, size, 0);
		if (got > 0)
			return got;
		if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
			*stopReason = Stop("");
			return -1;
		}
		if (errno == EINTR)
			continue;
		break;
	}
	double budget = fCpuSeconds > 0 ? double(fCpuSeconds) : 0;
	for (;;) {
		struct pollfd watch = {fSocket, POLLIN, 0};
		double left = budget;
		if (budget > 0)
			left = budget - (CpuSeconds(fClock) - fIdleCpu);
		if (budget > 0 && left <= 0) {
			*stopReason
				= Stop("it ran past its CPU time limit (" + std::to_string(fCpuSeconds) + " s)");
			return -1;
		}
		// CPU time runs at most as fast as the clock times the threads, so
		// waking when the budget left has passed (at most each second)
		// sees it out.
		int wait = budget > 0 ? int(left * 1000) + 1 : -1;
		if (wait > 1000)
			wait = 1000;
		int ready = poll(&watch, 1, wait);
		if (ready < 0 && errno != EINTR) {
			*stopReason = Stop("its socket failed");
			return -1;
		}
		if (ready <= 0)
			continue;
		ssize_t got = recv(fSocket, buffer, size, MSG_DONTWAIT);
		if (got < 0 && (errno == EINTR || errno == EAGAIN))
			continue;
		if (got <= 0) {
			*stopReason = Stop("");
			return -1;
		}
		return got;
	}
}

bool SandboxWorker::Await(sandbox::Reply* reply, std::string* stopReason)
{
	if (!Receive(reply, sizeof(*reply), stopReason))
		return false;
	if (reply->magic != sandbox::kMagic || reply->extensionSize > sandbox::kMaxExtension) {
		*stopReason = Stop("it answered out of turn");
		return false;
	}
	if (reply->kind == sandbox::Kind::kStopped) {
		switch (reply->reason) {
			case sandbox::Reason::kForbiddenCall:
				*stopReason = Stop("it tried a forbidden call (" + CallName(reply->detail) + ")");
				break;
			case sandbox::Reason::kMemory:
				*stopReason = Stop("it went past its memory limit ("
					+ std::to_string(fMemoryBytes >> 20) + " MiB)");
				break;
			case sandbox::Reason::kException: *stopReason = Stop("it let an exception out"); break;
			default: *stopReason = Stop("it answered out of turn"); break;
		}
		return false;
	}
	if (reply->hasExtension != 0) {
		fExtension.resize(reply->extensionSize);
		if (!Receive(fExtension.data(), fExtension.size(), stopReason))
			return false;
	} else {
		fExtension.clear();
	}
	return true;
}

status_t SandboxWorker::Call(sandbox::Request request, BMessage* extension, sandbox::Reply* reply,
	std::string* stopReason, int descriptor, const SourceFiller& filler, int output)
{
	if (fStopped) {
		*stopReason = "it had stopped";
		return B_ADDON_STOPPED;
	}
	std::string flat;
	request.magic = sandbox::kMagic;
	request.hasExtension = extension != nullptr;
	int handed[2];
	size_t count = 0;
	request.handed = 0;
	if (descriptor >= 0) {
		request.handed |= sandbox::kHandedSource;
		handed[count++] = descriptor;
	}
	if (output >= 0) {
		request.handed |= sandbox::kHandedOutput;
		handed[count++] = output;
	}
	if (extension != nullptr) {
		extension->Flatten(&flat);
		if (flat.size() > sandbox::kMaxExtension)
			return B_BAD_VALUE;
		request.extensionSize = uint32(flat.size());
	}
	// The header and the settings go in one send.
	flat.insert(0, reinterpret_cast<const char*>(&request), sizeof(request));
	if (!SendWith(fSocket, handed, count, flat.data(), flat.size())) {
		*stopReason = Stop("");
		return B_ADDON_STOPPED;
	}
	if (!Await(reply, stopReason))
		return B_ADDON_STOPPED;
	// A source the roster fills as it is read: each ask answered, then the
	// reply awaited again.
	while (reply->kind == sandbox::Kind::kNeed && filler && reply->hasExtension == 0) {
		sandbox::Request more;
		more.op = sandbox::Op::kMore;
		filler(reply->need, &more);
		if (!SendAll(fSocket, &more, sizeof(more))) {
			*stopReason = Stop("");
			return B_ADDON_STOPPED;
		}
		if (!Await(reply, stopReason))
			return B_ADDON_STOPPED;
	}
	// Idle from here on: its CPU time now is where the next call's starts.
	if (fCpuSeconds > 0)
		fIdleCpu = CpuSeconds(fClock);
	if (reply->kind != sandbox::Kind::kDone
		|| (reply->hasExtension != 0) != (extension != nullptr)) {
		*stopReason = Stop("it answered out of turn");
		return B_ADDON_STOPPED;
	}
	if (extension != nullptr) {
		if (extension->Unflatten(fExtension.data(), fExtension.size()) != B_OK) {
			*stopReason = Stop("it answered out of turn");
			return B_ADDON_STOPPED;
		}
	}
	return reply->status;
}
