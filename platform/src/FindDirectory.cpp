/*
 * Works out the path of the user's settings directory from the environment, creates it when asked
 * and stores it in a BPath. Other directory kinds are refused with B_BAD_VALUE.
 */
#include "FindDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "Path.h"

namespace {

// Creates every missing directory of path.
status_t MakeDirectories(const std::string& path)
{
	// Starting at 1 skips the root slash. "/home/u/.config" makes "/home", "/home/u" and then,
	// when find returns npos, the whole path.
	for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
		std::string prefix = path.substr(0, slash);
		if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
			return StatusFromErrno(errno);
		if (slash == std::string::npos)
			break;
	}
	return B_OK;
}

}  // namespace

status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume*)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (which != B_USER_SETTINGS_DIRECTORY)
		return B_BAD_VALUE;

	std::string directory;
	const char* config = getenv("XDG_CONFIG_HOME");
	// A relative value is ignored and HOME is tried instead.
	if (config != nullptr && config[0] == '/') {
		directory = config;
	} else {
		const char* home = getenv("HOME");
		if (home == nullptr || home[0] != '/')
			return B_ENTRY_NOT_FOUND;
		directory = home;
		directory += "/.config";
	}
	directory += "/transkit";

	struct stat info;
	if (stat(directory.c_str(), &info) != 0) {
		if (!createIt)
			return B_ENTRY_NOT_FOUND;
		if (status_t status = MakeDirectories(directory); status != B_OK)
			return status;
	} else if (!S_ISDIR(info.st_mode)) {
		return B_NOT_A_DIRECTORY;
	}
	return path->SetTo(directory.c_str());
}
