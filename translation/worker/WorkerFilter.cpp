#include "WorkerFilter.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "SandboxProtocol.h"

namespace {

// The handler of a call the filter refused: the call's number goes to the
// roster, then the worker ends. Only write and _exit, both allowed.
void OnForbiddenCall(int, siginfo_t* info, void*)
{
	sandbox::Reply reply;
	reply.kind = sandbox::Kind::kStopped;
	reply.reason = sandbox::Reason::kForbiddenCall;
	reply.detail = info->si_syscall;
	ssize_t ignored = write(sandbox::kSocketDescriptor, &reply, sizeof(reply));
	(void)ignored;
	_exit(126);
}

// Lowers a limit to value, never above what the worker was started with
// (a shell's ulimit, say): an unprivileged process cannot raise it.
bool SetLimit(int resource, rlim_t value)
{
	struct rlimit limit;
	if (getrlimit(resource, &limit) != 0)
		return false;
	if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < value)
		value = limit.rlim_max;
	limit.rlim_cur = value;
	limit.rlim_max = value;
	return setrlimit(resource, &limit) == 0;
}

// The comparison of a call's argument (0 for the first) with a value, or
// with a value under a mask: libseccomp's SCMP_A0... spelt out, so that
// every field is given.
scmp_arg_cmp Argument(unsigned int index, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0)
{
	return scmp_arg_cmp{index, op, a, b};
}

// Owns the filter context while it is built.
class FilterContext {
public:
	FilterContext() :
		fContext(seccomp_init(SCMP_ACT_TRAP))
	{
	}
	~FilterContext()
	{
		if (fContext != nullptr)
			seccomp_release(fContext);
	}
	FilterContext(const FilterContext&) = delete;
	FilterContext& operator=(const FilterContext&) = delete;

	bool Valid() const { return fContext != nullptr; }

	void Allow(int call)
	{
		if (seccomp_rule_add(fContext, SCMP_ACT_ALLOW, call, 0) != 0)
			fFailed = call;
	}
	// The call with its first argument one of the descriptors.
	void AllowOn(int call, std::initializer_list<int> descriptors)
	{
		for (int fd : descriptors) {
			if (seccomp_rule_add(fContext, SCMP_ACT_ALLOW, call, 1,
					Argument(0, SCMP_CMP_EQ, scmp_datum_t(fd)))
				!= 0)
				fFailed = call;
		}
	}
	void Rule(uint32_t action, int call, const scmp_arg_cmp& argument)
	{
		if (seccomp_rule_add(fContext, action, call, 1, argument) != 0)
			fFailed = call;
	}
	void Refuse(int call, int error)
	{
		if (seccomp_rule_add(fContext, SCMP_ACT_ERRNO(error), call, 0) != 0)
			fFailed = call;
	}
	int Failed() const { return fFailed; }
	int Load() { return seccomp_load(fContext); }

private:
	scmp_filter_ctx fContext;
	int fFailed = -1;
};

}  // namespace

bool LimitWorker(int64 memoryBytes, int64 outputBytes, int64 cpuSeconds, std::string* error)
{
	// A write past the output limit fails with EFBIG instead of a signal.
	signal(SIGXFSZ, SIG_IGN);
	bool limited = SetLimit(RLIMIT_CORE, 0)
		&& (memoryBytes <= 0 || SetLimit(RLIMIT_AS, rlim_t(memoryBytes)))
		&& (outputBytes <= 0 || SetLimit(RLIMIT_FSIZE, rlim_t(outputBytes)))
		&& (cpuSeconds <= 0 || SetLimit(RLIMIT_CPU, rlim_t(cpuSeconds)));
	if (!limited || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
		*error = std::string("cannot set the worker's limits: ") + strerror(errno);
		return false;
	}
	return true;
}

bool FilterWorker(bool lateMissing, std::string* error)
{
	struct sigaction action { };
	action.sa_sigaction = OnForbiddenCall;
	action.sa_flags = SA_SIGINFO;
	sigemptyset(&action.sa_mask);
	if (sigaction(SIGSYS, &action, nullptr) != 0) {
		*error = std::string("cannot catch SIGSYS: ") + strerror(errno);
		return false;
	}

	FilterContext filter;
	if (!filter.Valid()) {
		*error = "cannot make the seccomp filter";
		return false;
	}
	const int socket = sandbox::kSocketDescriptor;
	const int slotA = sandbox::kSlotDescriptors[0];
	const int slotB = sandbox::kSlotDescriptors[1];
	const int file = sandbox::kSlotDescriptors[sandbox::kFileSlot];
	// The output file a Translate writes straight into, open only during
	// that call (the roster's temporary, empty when it is sent).
	const int output = sandbox::kOutputDescriptor;
	// The descriptors it was given, and nothing else: the source file only
	// read (it is opened read-only besides).
	for (int call : {SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(write), SCMP_SYS(writev)})
		filter.AllowOn(call, {socket, slotA, slotB, output});
	filter.AllowOn(SCMP_SYS(recvmsg), {socket});
	for (int call : {SCMP_SYS(pwrite64), SCMP_SYS(ftruncate)})
		filter.AllowOn(call, {slotA, slotB, output});
	for (int call : {SCMP_SYS(pread64), SCMP_SYS(lseek), SCMP_SYS(fstat), SCMP_SYS(newfstatat)})
		filter.AllowOn(call, {slotA, slotB, file, output});
	filter.AllowOn(SCMP_SYS(read), {file});
	// A source file sent over the socket arrives on any free descriptor and
	// is moved onto slot 2's, an output file onto slot 3's.
	filter.Rule(SCMP_ACT_ALLOW, SCMP_SYS(dup3), Argument(1, SCMP_CMP_EQ, scmp_datum_t(file)));
	filter.Rule(SCMP_ACT_ALLOW, SCMP_SYS(dup3), Argument(1, SCMP_CMP_EQ, scmp_datum_t(output)));
	filter.Allow(SCMP_SYS(close));
	// Memory.
	for (int call : {SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap),
			 SCMP_SYS(mprotect), SCMP_SYS(madvise)})
		filter.Allow(call);
	// Threads (OpenMP in libimagequant), never a new process: clone only
	// with CLONE_THREAD; clone3, whose flags a filter cannot see, answers
	// ENOSYS so that the C library falls back to clone.
	filter.Rule(SCMP_ACT_ALLOW, SCMP_SYS(clone),
		Argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
	filter.Refuse(SCMP_SYS(clone3), ENOSYS);
	for (int call :
		{SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_yield),
			SCMP_SYS(sched_getaffinity), SCMP_SYS(sysinfo), SCMP_SYS(getpid), SCMP_SYS(gettid),
			SCMP_SYS(clock_gettime), SCMP_SYS(getrandom), SCMP_SYS(rt_sigprocmask),
			SCMP_SYS(rt_sigreturn), SCMP_SYS(exit), SCMP_SYS(exit_group)})
		filter.Allow(call);
	// The C library's first thread sets the handler of its own two
	// real-time signals (cancellation and set*id); no other handler may
	// change, SIGSYS's least of all.
	for (int signal : {__SIGRTMIN, __SIGRTMIN + 1}) {
		filter.Rule(SCMP_ACT_ALLOW, SCMP_SYS(rt_sigaction),
			Argument(0, SCMP_CMP_EQ, scmp_datum_t(signal)));
	}
	if (lateMissing) {
		// The loader's search for it: opening and examining paths (relative
		// to the working directory, never a descriptor of its own) fail.
		filter.Refuse(SCMP_SYS(openat), ENOENT);
		filter.Refuse(SCMP_SYS(open), ENOENT);
		filter.Rule(SCMP_ACT_ERRNO(ENOENT), SCMP_SYS(newfstatat),
			Argument(0, SCMP_CMP_MASKED_EQ, 0xFFFFFFFF, scmp_datum_t(uint32_t(AT_FDCWD))));
	}
	// Signals to itself only (abort raises SIGABRT so).
	const scmp_datum_t self = scmp_datum_t(getpid());
	filter.Rule(SCMP_ACT_ALLOW, SCMP_SYS(kill), Argument(0, SCMP_CMP_EQ, self));
	filter.Rule(SCMP_ACT_ALLOW, SCMP_SYS(tgkill), Argument(0, SCMP_CMP_EQ, self));
	if (filter.Failed() >= 0) {
		*error = "cannot add the rule of call " + std::to_string(filter.Failed());
		return false;
	}
	if (int status = filter.Load(); status != 0) {
		*error = std::string("cannot load the seccomp filter: ") + strerror(-status);
		return false;
	}
	return true;
}
