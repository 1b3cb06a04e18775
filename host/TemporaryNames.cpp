#include "TemporaryNames.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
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
		: slash == 0 ? "" : target.substr(0, slash);
	std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
	if (name.size() > kKeptNameLength)
		name.resize(kKeptNameLength);
	return directory + "/." + name + kMarker + std::to_string(getpid()) + "@"
		+ TemporaryHostName() + ".";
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

int RemoveStaleTemporaries(const std::string& directory)
{
	DIR* dir = opendir(directory.c_str());
	if (dir == nullptr)
		return 0;
	int removed = 0;
	time_t now = time(nullptr);
	while (dirent* entry = readdir(dir)) {
		long pid = 0;
		std::string host;
		if (!ParseTemporaryName(entry->d_name, &pid, &host))
			continue;
		std::string path = directory + "/" + entry->d_name;
		struct stat info;
		if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
			continue;
		bool stale;
		if (host == TemporaryHostName())
			stale = pid > 0 && pid != long(getpid()) && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
		else
			stale = now - info.st_mtime > kForeignStaleSeconds;
		if (stale && unlink(path.c_str()) == 0)
			removed++;
	}
	closedir(dir);
	return removed;
}
