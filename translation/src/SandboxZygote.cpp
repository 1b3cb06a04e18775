#include "SandboxZygote.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdio_ext.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SandboxProtocol.h"
#include "WorkerService.h"

namespace {

constexpr uint32 kForkMagic = 0x6b7a7931;  // "kzy1"

struct ForkRequest {
	uint32 magic = kForkMagic;
	pid_t parent = 0;  // the roster's process
	int64 memoryBytes = 0;
	int64 outputBytes = 0;
	int64 cpuSeconds = 0;
};

struct ForkReply {
	int32 pid = -1;
	int32 error = 0;
};

// Whether this process runs one thread: the twentieth field of
// /proc/self/stat, counted after the command name's closing parenthesis
// (the name may hold spaces and parentheses itself).
bool SingleThreaded()
{
	int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	char text[1024];
	ssize_t got = read(fd, text, sizeof(text) - 1);
	close(fd);
	if (got <= 0)
		return false;
	text[got] = '\0';
	const char* at = strrchr(text, ')');
	if (at == nullptr)
		return false;
	// Fields 3 to 19 come before the thread count.
	for (int field = 3; field <= 20 && at != nullptr; field++)
		at = strchr(at + 1, ' ');
	return at != nullptr && strtol(at + 1, nullptr, 10) == 1;
}

// The bytes of address space this process has, the twenty-third field of
// /proc/self/stat; -1 when it cannot be read.
int64 AddressSpace()
{
	int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return -1;
	char text[1024];
	ssize_t got = read(fd, text, sizeof(text) - 1);
	close(fd);
	if (got <= 0)
		return -1;
	text[got] = '\0';
	const char* at = strrchr(text, ')');
	for (int field = 3; field <= 23 && at != nullptr; field++)
		at = strchr(at + 1, ' ');
	return at != nullptr ? strtoll(at + 1, nullptr, 10) : -1;
}

// A worker, in the child the server forked: the roster's three descriptors
// moved onto the worker's own, every other closed, then the service.
[[noreturn]] void RunWorker(const int received[3], const ForkRequest& request,
	const WorkerAddOns& addOns, const WorkerStart& loaded)
{
	// Above the three first, so that no dup2 overwrites one still needed.
	int high[3];
	for (int i = 0; i < 3; i++) {
		high[i] = fcntl(received[i], F_DUPFD, sandbox::kSlotDescriptors[2] + 1);
		if (high[i] < 0)
			_exit(1);
	}
	if (dup2(high[0], sandbox::kSocketDescriptor) < 0
		|| dup2(high[1], sandbox::kSlotDescriptors[0]) < 0
		|| dup2(high[2], sandbox::kSlotDescriptors[1]) < 0)
		_exit(1);
	close_range(0, unsigned(sandbox::kSocketDescriptor - 1), 0);
	close_range(unsigned(sandbox::kSlotDescriptors[1] + 1), ~0U, 0);
	// It dies with the roster's process (its parent, by CLONE_PARENT or
	// forked straight), whatever it is doing: none is left behind.
	if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != request.parent)
		_exit(1);
	WorkerStart start = loaded;
	start.memoryBytes = request.memoryBytes;
	start.outputBytes = request.outputBytes;
	start.cpuSeconds = request.cpuSeconds;
	_exit(ServeWorker(addOns, start));
}

// Receives a request and its three descriptors; false at the roster's
// hang-up or on a message out of turn (its descriptors closed).
bool ReceiveRequest(int control, ForkRequest* request, int received[3])
{
	struct iovec part = {request, sizeof(*request)};
	alignas(struct cmsghdr) char control_data[CMSG_SPACE(3 * sizeof(int))];
	struct msghdr message { };
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	message.msg_control = control_data;
	message.msg_controllen = sizeof(control_data);
	ssize_t got;
	do {
		got = recvmsg(control, &message, MSG_CMSG_CLOEXEC);
	} while (got < 0 && errno == EINTR);
	if (got <= 0)
		return false;
	int count = 0;
	for (struct cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
		 header = CMSG_NXTHDR(&message, header)) {
		if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
			continue;
		size_t fds = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
		for (size_t i = 0; i < fds; i++) {
			int fd;
			memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(fd));
			if (count < 3)
				received[count] = fd;
			else
				close(fd);
			count++;
		}
	}
	if (got != ssize_t(sizeof(*request)) || request->magic != kForkMagic || count != 3) {
		for (int i = 0; i < count && i < 3; i++)
			close(received[i]);
		return false;
	}
	return true;
}

// A child forked from the roster's process as it begins: nothing of the
// roster's process but what the add-ons need, and the add-ons and the
// libraries they load late, loaded. The descriptors from keep on, count
// of them, stay.
void BecomeServer(int keep, int count, const std::vector<std::string>& paths, WorkerAddOns* addOns,
	WorkerStart* loaded)
{
	// Nothing of the roster's process but what the add-ons need: what its
	// standard streams had buffered is dropped (never written twice), every
	// signal has its default action and none is blocked, no descriptor but
	// the socket, no environment but what the add-ons read as they load
	// (sandbox::kWorkerEnvironment).
	__fpurge(stdout);
	__fpurge(stderr);
	struct sigaction action { };
	action.sa_handler = SIG_DFL;
	sigemptyset(&action.sa_mask);
	for (int signal = 1; signal < NSIG; signal++) {
		if (signal != SIGKILL && signal != SIGSTOP)
			sigaction(signal, &action, nullptr);
	}
	sigset_t none;
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, nullptr);
	if (keep > 0)
		close_range(0, unsigned(keep - 1), 0);
	close_range(unsigned(keep + count), ~0U, 0);
	// Kept for the process's life: putenv keeps the strings themselves.
	static std::vector<std::string> settings;
	for (const char* name : sandbox::kWorkerEnvironment) {
		if (const char* value = getenv(name); value != nullptr)
			settings.push_back(std::string(name) + "=" + value);
	}
	// The server and its workers begin as a copy of the roster's memory:
	// the environment's words are wiped there too, not just unlinked.
	for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++)
		explicit_bzero(*entry, strlen(*entry));
	clearenv();
	for (std::string& entry : settings)
		putenv(entry.data());

	PrepareWorkerMemory();
	for (const std::string& path : paths) {
		if (loaded->loaded != B_OK)
			break;
		auto addOn = std::make_unique<AddOn>();
		if (!addOn->Load(path, &loaded->loadError))
			loaded->loaded = B_ERROR;
		addOns->push_back(std::move(addOn));
	}
	loaded->lateMissing = !LoadLateLibraries();
}

// The server, in the child forked from the roster's process.
[[noreturn]] void RunServer(int control, const std::vector<std::string>& paths)
{
	WorkerAddOns addOns;
	WorkerStart loaded;
	BecomeServer(control, 1, paths, &addOns, &loaded);
	for (;;) {
		ForkRequest request;
		int received[3];
		if (!ReceiveRequest(control, &request, received))
			_exit(0);
		// CLONE_PARENT: the worker is the roster's child, not the server's.
		ForkReply reply;
		reply.pid
			= int32(syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr));
		if (reply.pid == 0) {
			close(control);
			RunWorker(received, request, addOns, loaded);
		}
		if (reply.pid < 0)
			reply.error = errno;
		for (int fd : received)
			close(fd);
		if (send(control, &reply, sizeof(reply), MSG_NOSIGNAL) != ssize_t(sizeof(reply)))
			_exit(0);
	}
}

// Whether this process may fork a worker or the server: it has one thread,
// and not much of the workers' address space limit (workerMemory, 0 for
// none) mapped already.
bool MayFork(int64 workerMemory)
{
	if (!SingleThreaded())
		return false;
	// A forked worker's address space limit holds its copy of this
	// process's: a process that has much of it already (a program that
	// mapped large files or buffers) spawns its workers instead.
	int64 space = AddressSpace();
	return workerMemory <= 0 || (space >= 0 && space <= workerMemory / 4);
}

}  // namespace

pid_t SandboxZygote::ForkWorker(const std::vector<std::string>& paths, int socket, int slot0,
	int slot1, const sandbox_limits& limits)
{
	if (!MayFork(limits.memoryBytes))
		return -1;
	ForkRequest request;
	request.parent = getpid();
	request.memoryBytes = limits.memoryBytes;
	request.outputBytes = limits.outputBytes;
	request.cpuSeconds = limits.cpuSeconds;
	pid_t pid = fork();
	if (pid == 0) {
		// Its three descriptors in one range above the worker's own, the
		// only ones the clean-up keeps; RunWorker moves them onto 3, 4, 5.
		// Copied above that range first, so that no dup2 overwrites one
		// still needed.
		int received[3];
		int at = sandbox::kOutputDescriptor + 1;
		int from[3] = {socket, slot0, slot1};
		for (int i = 0; i < 3; i++) {
			from[i] = fcntl(from[i], F_DUPFD, at + 3);
			if (from[i] < 0)
				_exit(1);
		}
		for (int i = 0; i < 3; i++) {
			if (dup2(from[i], at + i) != at + i)
				_exit(1);
			received[i] = at + i;
		}
		WorkerAddOns addOns;
		WorkerStart loaded;
		BecomeServer(at, 3, paths, &addOns, &loaded);
		RunWorker(received, request, addOns, loaded);
	}
	return pid;
}

std::unique_ptr<SandboxZygote> SandboxZygote::Start(const std::vector<std::string>& paths,
	int64 workerMemory)
{
	if (!MayFork(workerMemory))
		return nullptr;
	int pair[2];
	if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
		return nullptr;
	pid_t pid = fork();
	if (pid == 0) {
		close(pair[0]);
		RunServer(pair[1], paths);
	}
	close(pair[1]);
	if (pid < 0) {
		close(pair[0]);
		return nullptr;
	}
	std::unique_ptr<SandboxZygote> zygote(new SandboxZygote);
	zygote->fControl = pair[0];
	zygote->fPid = pid;
	zygote->fPaths = paths;
	return zygote;
}

SandboxZygote::~SandboxZygote()
{
	close(fControl);
	int status = 0;
	while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
	}
}

uint64 SandboxZygote::Fork(int socket, int slot0, int slot1, const sandbox_limits& limits)
{
	ForkRequest request;
	request.parent = getpid();
	request.memoryBytes = limits.memoryBytes;
	request.outputBytes = limits.outputBytes;
	request.cpuSeconds = limits.cpuSeconds;
	int descriptors[3] = {socket, slot0, slot1};
	struct iovec part = {&request, sizeof(request)};
	alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(descriptors))] = {};
	struct msghdr message { };
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	struct cmsghdr* header = CMSG_FIRSTHDR(&message);
	header->cmsg_level = SOL_SOCKET;
	header->cmsg_type = SCM_RIGHTS;
	header->cmsg_len = CMSG_LEN(sizeof(descriptors));
	memcpy(CMSG_DATA(header), descriptors, sizeof(descriptors));

	std::lock_guard guard(fLock);
	if (fControl < 0)
		return 0;
	ssize_t put;
	do {
		put = sendmsg(fControl, &message, MSG_NOSIGNAL);
	} while (put < 0 && errno == EINTR);
	if (put != ssize_t(sizeof(request))) {
		Fail();
		return 0;
	}
	return fAsked++;
}

pid_t SandboxZygote::Collect(uint64 ticket)
{
	std::lock_guard guard(fLock);
	while (fAnswers.count(ticket) == 0 && fAnswered <= ticket) {
		ForkReply reply;
		ssize_t got = -1;
		if (fControl >= 0) {
			do {
				got = recv(fControl, &reply, sizeof(reply), 0);
			} while (got < 0 && errno == EINTR);
		}
		if (got != ssize_t(sizeof(reply))) {
			// No more answers: every ticket still out gets none.
			Fail();
			return -1;
		}
		fAnswers[fAnswered++] = reply.pid > 0 ? pid_t(reply.pid) : -1;
	}
	auto found = fAnswers.find(ticket);
	if (found == fAnswers.end())
		return -1;
	pid_t pid = found->second;
	fAnswers.erase(found);
	return pid;
}

void SandboxZygote::Hangup()
{
	std::lock_guard guard(fLock);
	Fail();
}

void SandboxZygote::Fail()
{
	if (fControl >= 0)
		shutdown(fControl, SHUT_RDWR);
	fAnswered = fAsked;
}
