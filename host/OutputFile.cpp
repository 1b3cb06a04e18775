#include "OutputFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "StatusName.h"
#include "TemporaryNames.h"

namespace {

// Creates a fresh file beside target (hidden, named as TemporaryNames.h
// tells, so a directory listing does not show it among the user's files and
// a later convert can tell an abandoned one), mode 0666 less the umask, as
// open() gives any new file, and takes its lock. A sweep that came between
// the two holds the lock, or has removed the file already: another name is
// tried (the sweep removes the one it holds).
int CreateTemporary(const std::string& target, std::string* name)
{
	std::string stem = TemporaryStem(target);
	static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
	struct timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	// Threads writing at once (transkit convert) start apart: each has its
	// own thread-local address.
	thread_local char threadMark;
	uint64 seed = uint64(now.tv_nsec) ^ (uint64(now.tv_sec) << 20) ^ (uint64(getpid()) << 40)
		^ uint64(reinterpret_cast<uintptr_t>(&threadMark));
	for (int attempt = 0; attempt < 100; attempt++) {
		std::string candidate = stem;
		for (int i = 0; i < 6; i++) {
			seed = seed * 6364136223846793005ull + 1442695040888963407ull;
			candidate += kLetters[(seed >> 33) % (sizeof(kLetters) - 1)];
		}
		int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if (fd < 0 && errno != EEXIST)
			return -1;
		if (fd < 0)
			continue;
		TemporaryLock lock = LockTemporary(fd);
		struct stat info;
		if (lock == TemporaryLock::kTaken
			|| (lock == TemporaryLock::kHeld && fstat(fd, &info) == 0 && info.st_nlink == 0)) {
			close(fd);
			continue;
		}
		*name = candidate;
		return fd;
	}
	errno = EEXIST;
	return -1;
}

// Where a link that leads to no file leads: the new file is made there, as
// the shell's > makes it, and the link stays. False for a loop of links.
bool DanglingTarget(const std::string& path, std::string* target)
{
	std::string at = path;
	for (int hops = 0; hops < 40; hops++) {
		struct stat info;
		if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
			*target = at;
			return true;
		}
		char text[PATH_MAX];
		ssize_t length = readlink(at.c_str(), text, sizeof(text) - 1);
		if (length <= 0)
			return false;
		std::string next(text, size_t(length));
		size_t slash = at.rfind('/');
		if (next[0] != '/' && slash != std::string::npos)
			next = at.substr(0, slash + 1) + next;
		at = next;
	}
	return false;
}

// The named temporaries a fatal signal removes. A slot is claimed (1),
// filled and armed (2), and freed (0) when its file is renamed or removed;
// the handler reads only armed slots, with nothing but unlink. Blocks of
// slots are added as needed (the frames of one animation may be many) and
// live as long as the process.
constexpr int kCleanupSlots = 64;
struct CleanupSlot {
	std::atomic<int> state{0};
	char path[PATH_MAX];
};
struct CleanupBlock {
	CleanupSlot slots[kCleanupSlots];
	std::atomic<CleanupBlock*> next{nullptr};
};
CleanupBlock sCleanup;

CleanupSlot* ArmCleanup(const std::string& path)
{
	if (path.size() >= PATH_MAX)
		return nullptr;
	for (CleanupBlock* block = &sCleanup; block != nullptr;) {
		for (CleanupSlot& slot : block->slots) {
			int expected = 0;
			if (slot.state.compare_exchange_strong(expected, 1)) {
				memcpy(slot.path, path.c_str(), path.size() + 1);
				slot.state.store(2);
				return &slot;
			}
		}
		CleanupBlock* next = block->next.load();
		if (next == nullptr) {
			CleanupBlock* added = new (std::nothrow) CleanupBlock;
			if (added == nullptr)
				return nullptr;
			if (!block->next.compare_exchange_strong(next, added))
				delete added;
			next = block->next.load();
		}
		block = next;
	}
	return nullptr;
}

void DisarmCleanup(void** slot)
{
	if (*slot != nullptr)
		static_cast<CleanupSlot*>(*slot)->state.store(0);
	*slot = nullptr;
}

// Temporaries being made and not yet armed, and whether the handler has
// begun: the handler, on whichever thread takes the signal, lets those
// being made be armed before it removes what is armed, and a thread that
// would start making one once it has begun makes none.
std::atomic<int> sCreating{0};
std::atomic<bool> sEnding{false};

void RemoveTemporariesAndEnd(int signalNumber)
{
	sEnding.store(true);
	// A thread making a temporary holds these signals back, so it is never
	// this one; it arms its slot in a moment (at most about a second is
	// waited, for a file system that hangs).
	for (int waited = 0; sCreating.load() != 0 && waited < 10000; waited++) {
		struct timespec pause = {0, 100 * 1000};
		nanosleep(&pause, nullptr);
	}
	for (CleanupBlock* block = &sCleanup; block != nullptr; block = block->next.load()) {
		for (CleanupSlot& slot : block->slots) {
			if (slot.state.load() == 2)
				unlink(slot.path);
		}
	}
	signal(signalNumber, SIG_DFL);
	raise(signalNumber);
}

// Holds back the signals whose handler removes temporaries while a
// temporary is created and its slot armed, so none can end the process with a
// file on disk that no slot names; a signal another thread takes meanwhile
// waits for the slot (sCreating), so frames written on several threads are
// covered too.
class CleanupSignalsHeld {
public:
	CleanupSignalsHeld()
	{
		sigset_t held;
		sigemptyset(&held);
		for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
			sigaddset(&held, signalNumber);
		pthread_sigmask(SIG_BLOCK, &held, &fPrevious);
		sCreating.fetch_add(1);
		if (sEnding.load()) {
			// The process is ending: nothing more is made.
			sCreating.fetch_sub(1);
			for (;;)
				pause();
		}
	}
	~CleanupSignalsHeld()
	{
		sCreating.fetch_sub(1);
		pthread_sigmask(SIG_SETMASK, &fPrevious, nullptr);
	}
	CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
	CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

private:
	sigset_t fPrevious;
};

}  // namespace

void RemoveTemporariesOnSignals()
{
	for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
		struct sigaction old = {};
		if (sigaction(signalNumber, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
			continue;
		struct sigaction action = {};
		action.sa_handler = RemoveTemporariesAndEnd;
		sigemptyset(&action.sa_mask);
		sigaction(signalNumber, &action, nullptr);
	}
}

std::string OutputName(const std::string& path)
{
	return path == "-" ? "standard output" : path;
}

OutputFile::~OutputFile()
{
	Discard();
}

status_t OutputFile::Open(const std::string& path, std::string* error)
{
	fPath = path;
	fTarget = path;
	if (path == "-") {
		status_t status = fFile.SetToDescriptor(STDOUT_FILENO, B_WRITE_ONLY);
		if (status != B_OK)
			*error = "standard output: " + StatusMessage(status);
		return status;
	}

	// One lstat tells about a name that is not a link; a link is followed
	// by a second look.
	struct stat link;
	bool named = lstat(path.c_str(), &link) == 0;
	bool isLink = named && S_ISLNK(link.st_mode);
	struct stat info = link;
	bool exists = named && (!isLink || stat(path.c_str(), &info) == 0);
	fExisted = exists;
	if (exists && S_ISDIR(info.st_mode)) {
		*error = path + ": cannot write: " + StatusMessage(B_IS_A_DIRECTORY);
		return B_IS_A_DIRECTORY;
	}
	if (exists && !S_ISREG(info.st_mode) && fFilesOnly) {
		const char* kind = S_ISFIFO(info.st_mode) ? "a FIFO"
			: S_ISSOCK(info.st_mode)              ? "a socket"
												  : "a device";
		*error = path + ": cannot write: it is " + kind
			+ ", not a regular file; only files are replaced: " + DescribeStatus(B_NOT_ALLOWED);
		return B_NOT_ALLOWED;
	}
	if (exists && !S_ISREG(info.st_mode)) {
		// A FIFO or a device cannot be replaced: it is written as it is,
		// write-only, so one that only allows writing is taken too.
		status_t status = fFile.SetTo(path.c_str(), B_WRITE_ONLY);
		if (status != B_OK)
			*error = path + ": cannot open for writing: " + StatusMessage(status);
		return status;
	}

	if (isLink) {
		char resolved[PATH_MAX];
		if (exists && realpath(path.c_str(), resolved) != nullptr)
			fTarget = resolved;
		else if (!exists && !DanglingTarget(path, &fTarget)) {
			*error = path + ": cannot create: " + StatusMessage(StatusFromErrno(ELOOP));
			return StatusFromErrno(ELOOP);
		}
	}
	if (fUnnamed && !exists) {
		std::string directory = fTarget.substr(0, fTarget.rfind('/') + 1);
		int fd = open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC,
			0666);
		if (fd >= 0) {
			fLinkFd = fd;
			return fFile.SetToDescriptor(fd, B_READ_WRITE);
		}
	}
	int fd;
	{
		CleanupSignalsHeld held;
		fd = CreateTemporary(fTarget, &fTemporary);
		if (fd >= 0)
			fCleanupSlot = ArmCleanup(fTemporary);
	}
	if (fd < 0) {
		status_t status = StatusFromErrno(errno);
		*error = path + ": cannot create: " + StatusMessage(status);
		return status;
	}
	if (exists)
		fchmod(fd, info.st_mode & 07777);
	fFd = fd;
	return fFile.SetToDescriptor(fd, B_READ_WRITE);
}

status_t OutputFile::Finish(std::string* error)
{
	if (fFinished)
		return B_OK;
	fFinished = true;
	status_t status = fFile.Sync();
	fFile.Unset();
	if (fFd >= 0 && fDurable && status == B_OK && fdatasync(fFd) != 0)
		status = StatusFromErrno(errno);
	// The unnamed file stays open: closing it would end it.
	if (fLinkFd >= 0 && fDurable && status == B_OK && fdatasync(fLinkFd) != 0)
		status = StatusFromErrno(errno);
	if (fFd >= 0) {
		// The descriptor stays open, and the temporary's lock with it, until
		// the temporary is renamed or removed (see TemporaryNames.h). A
		// duplicate is closed in its place: a file system that writes back
		// at a close (NFS) does so at every close and tells its errors, as
		// it would at this one.
		int duplicate = dup(fFd);
		if (close(duplicate >= 0 ? duplicate : fFd) != 0 && status == B_OK)
			status = StatusFromErrno(errno);
		if (duplicate < 0)
			fFd = -1;  // no descriptor to spare: closed, its lock let go
	}
	if (status != B_OK) {
		*error = OutputName(fPath) + ": cannot write: " + StatusMessage(status);
	}
	return status;
}

status_t OutputFile::Commit(std::string* error)
{
	if (status_t status = Finish(error); status != B_OK)
		return status;
	if (fLinkFd >= 0 && !fCommitted) {
		if (status_t status = _LinkUnnamed(); status != B_OK) {
			*error = fPath + ": cannot create: " + StatusMessage(status);
			Discard();
			return status;
		}
		if (fTemporary.empty()) {
			fCommitted = true;
			return B_OK;
		}
	}
	if (fTemporary.empty() || fCommitted)
		return B_OK;
	if (rename(fTemporary.c_str(), fTarget.c_str()) != 0) {
		status_t status = StatusFromErrno(errno);
		*error = fPath + ": cannot replace: " + StatusMessage(status);
		Discard();
		return status;
	}
	fCommitted = true;
	fTemporary.clear();
	DisarmCleanup(&fCleanupSlot);
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	return B_OK;
}

status_t OutputFile::_LinkUnnamed()
{
	std::string self = "/proc/self/fd/" + std::to_string(fLinkFd);
	status_t status = B_OK;
	if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, fTarget.c_str(), AT_SYMLINK_FOLLOW) != 0) {
		if (errno != EEXIST)
			status = StatusFromErrno(errno);
		else {
			// The name appeared meanwhile: it is replaced as any existing
			// file is, through a named temporary and a rename, locked
			// before it has the name.
			status = B_FILE_EXISTS;
			LockTemporary(fLinkFd);
			// Named and armed together, as a new temporary is.
			CleanupSignalsHeld held;
			std::string stem = TemporaryStem(fTarget);
			for (int attempt = 0; attempt < 100 && status == B_FILE_EXISTS; attempt++) {
				char suffix[8];
				snprintf(suffix, sizeof(suffix), "u%05d", attempt);
				std::string candidate = stem + suffix;
				if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW)
					== 0) {
					fTemporary = candidate;
					fCleanupSlot = ArmCleanup(fTemporary);
					status = B_OK;
				} else if (errno != EEXIST) {
					status = StatusFromErrno(errno);
				}
			}
		}
	}
	// Linked under a temporary name, the file stays open for its lock
	// until it is renamed.
	if (fTemporary.empty())
		close(fLinkFd);
	else
		fFd = fLinkFd;
	fLinkFd = -1;
	return status;
}

void OutputFile::Discard()
{
	if (!fFinished) {
		fFile.Unset();
		fFinished = true;
	}
	if (fLinkFd >= 0) {
		close(fLinkFd);
		fLinkFd = -1;
	}
	if (!fTemporary.empty() && !fCommitted)
		unlink(fTemporary.c_str());
	fTemporary.clear();
	// The lock is let go only once the temporary is gone.
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	DisarmCleanup(&fCleanupSlot);
}
