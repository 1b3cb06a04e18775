#include "TemporaryNames.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMarker[] = ".transkit-";
// The random letters at the end and the dot before them.
const size_t kSuffixLength = 7;
// The longest part of the output's name a temporary keeps: with the marker,
// a pid and a host name it stays under the usual 255-byte limit.
const size_t kKeptNameLength = 120;
// How old another host's temporary must be before it counts as abandoned.
const time_t kForeignStaleSeconds = 24 * 60 * 60;

// The time since the epoch at which the system booted, from /proc/stat.
long long BootTime()
{
	FILE* stat = fopen("/proc/stat", "r");
	if (stat == nullptr)
		return -1;
	char line[256];
	long long boot = -1;
	while (fgets(line, sizeof(line), stat) != nullptr) {
		if (sscanf(line, "btime %lld", &boot) == 1)
			break;
	}
	fclose(stat);
	return boot;
}

// True when the process that wrote a temporary last modified at written can
// no longer be writing it: no process has its pid, the one that has it has
// ended and waits to be reaped (a zombie: its parent died before it, and
// nothing reaps it), or it started after the temporary was last written (the
// pid was reused).
bool WriterIsGone(long pid, time_t written)
{
	if (kill(pid_t(pid), 0) != 0)
		return errno == ESRCH;
	std::string path = "/proc/" + std::to_string(pid) + "/stat";
	FILE* file = fopen(path.c_str(), "r");
	if (file == nullptr)
		return false;
	char text[1024];
	size_t length = fread(text, 1, sizeof(text) - 1, file);
	fclose(file);
	text[length] = '\0';
	// "PID (COMM) STATE PPID ...": the name may hold blanks and brackets,
	// so the fields are counted from the last ')'.
	const char* end = strrchr(text, ')');
	if (end == nullptr || end[1] != ' ')
		return false;
	char state = end[2];
	if (state == 'Z' || state == 'X')
		return true;
	// Field 22, the start time in clock ticks after boot, is the 20th after
	// the state.
	const char* field = end + 2;
	for (int skip = 0; skip < 19 && field != nullptr; skip++) {
		field = strchr(field, ' ');
		if (field != nullptr)
			field++;
	}
	long long boot = BootTime();
	long ticks = sysconf(_SC_CLK_TCK);
	if (field == nullptr || boot < 0 || ticks <= 0)
		return false;
	long long started = boot + atoll(field) / ticks;
	return started > (long long)written + 1;
}

}  // namespace

const std::string& TemporaryHostName()
{
	static const std::string host = [] {
		char name[256] = {};
		if (gethostname(name, sizeof(name) - 1) != 0 || name[0] == '\0')
			return std::string("localhost");
		std::string text(name);
		if (text.size() > 64)
			text.resize(64);
		// Neither a slash nor the separator may be part of it.
		for (char& c : text) {
			if (c == '/' || c == '@')
				c = '_';
		}
		return text;
	}();
	return host;
}

std::string TemporaryStem(const std::string& target)
{
	size_t slash = target.rfind('/');
	std::string directory = slash == std::string::npos ? "."
		: slash == 0                                   ? ""
													   : target.substr(0, slash);
	std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
	if (name.size() > kKeptNameLength)
		name.resize(kKeptNameLength);
	return directory + "/." + name + kMarker + std::to_string(getpid()) + "@" + TemporaryHostName()
		+ ".";
}

bool ParseTemporaryName(const std::string& name, long* pid, std::string* host)
{
	if (name.size() < 2 + sizeof(kMarker) + kSuffixLength || name[0] != '.')
		return false;
	size_t suffix = name.size() - kSuffixLength;
	if (name[suffix] != '.')
		return false;
	for (size_t i = suffix + 1; i < name.size(); i++) {
		if (!isalnum(static_cast<unsigned char>(name[i])))
			return false;
	}
	size_t marker = name.rfind(kMarker, suffix);
	if (marker == std::string::npos || marker == 0)
		return false;
	size_t digits = marker + sizeof(kMarker) - 1;
	size_t at = name.find('@', digits);
	if (at == std::string::npos || at == digits || at > digits + 10 || at + 1 >= suffix)
		return false;
	long value = 0;
	for (size_t i = digits; i < at; i++) {
		if (!isdigit(static_cast<unsigned char>(name[i])))
			return false;
		value = value * 10 + (name[i] - '0');
	}
	*pid = value;
	*host = name.substr(at + 1, suffix - at - 1);
	return true;
}

TemporaryLock LockTemporary(int fd)
{
	for (;;) {
		if (flock(fd, LOCK_EX | LOCK_NB) == 0)
			return TemporaryLock::kHeld;
		if (errno == EWOULDBLOCK)
			return TemporaryLock::kTaken;
		if (errno != EINTR)
			return TemporaryLock::kUnsupported;
	}
}

int RemoveStaleTemporaries(const std::string& directory)
{
	std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
	if (dir == nullptr)
		return 0;
	int removed = 0;
	time_t now = time(nullptr);
	while (dirent* entry = readdir(dir.get())) {
		long pid = 0;
		std::string host;
		if (!ParseTemporaryName(entry->d_name, &pid, &host))
			continue;
		std::string path = directory + "/" + entry->d_name;
		struct stat info;
		if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
			continue;
		bool ours = host == TemporaryHostName();
		bool old = now - info.st_mtime > kForeignStaleSeconds;
		// Held open, and locked, while it is looked at and removed; open for
		// writing where it may be (NFS takes an exclusive lock only on a
		// file open for writing).
		const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
		struct Opened {
			int fd;
			~Opened()
			{
				if (fd >= 0)
					close(fd);
			}
		} opened{open(path.c_str(), O_RDWR | flags)};
		if (opened.fd < 0 && errno == EACCES)
			opened.fd = open(path.c_str(), O_RDONLY | flags);
		int fd = opened.fd;
		bool stale = false;
		if (fd < 0) {
			// Renamed or removed by now, or another user's, whose lock this
			// process cannot ask.
			stale = (errno == EACCES || errno == EPERM) && old;
		} else {
			switch (LockTemporary(fd)) {
				// Free: no writer of this release holds it. A process that
				// still has the pid may be a writer of an earlier release,
				// which locks nothing: its temporary stays until the pid
				// is gone, or a day without a write has passed.
				case TemporaryLock::kHeld:
					stale = old
						|| (ours && pid > 0 && pid != long(getpid())
							&& WriterIsGone(pid, info.st_mtime));
					break;
				case TemporaryLock::kTaken: stale = false; break;
				case TemporaryLock::kUnsupported:
					stale = ours
						? pid > 0 && pid != long(getpid()) && WriterIsGone(pid, info.st_mtime)
						: old;
					break;
			}
			// Only the file looked at: not one put under its name since.
			struct stat same;
			if (fstat(fd, &same) != 0 || same.st_dev != info.st_dev || same.st_ino != info.st_ino)
				stale = false;
		}
		if (stale && unlink(path.c_str()) == 0)
			removed++;
	}
	return removed;
}
