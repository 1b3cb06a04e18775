/*
 * Works out where the user's settings directory lies and, on request, creates it. Both public
 * calls take the directory and its base from the environment through one helper, so they agree on
 * the location. The base is the part that must already exist: creation starts below it and never
 * makes the base itself. Only find_directory looks at the disk; find_directory_base just reports
 * the two paths.
 */
#include "FindDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "Path.h"

namespace {

// The directory that holds path's last component: "/a" for "/a/b" and for
// "/a/b/", "/" for "/a" and for "/".
std::string ParentOf(std::string path)
{
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	size_t slash = path.rfind('/');
	if (slash == std::string::npos || slash == 0)
		return "/";
	return path.substr(0, slash);
}

// The settings directory and its base, from the environment alone.
status_t SettingsLocation(std::string* directory, std::string* base)
{
	const char* config = getenv("XDG_CONFIG_HOME");
	// Only an absolute path counts; an unset, empty or relative value falls through to HOME. With
	// "/a/cfg" the directory is "/a/cfg/transkit" and the base "/a".
	if (config != nullptr && config[0] == '/') {
		*directory = config;
		*base = ParentOf(config);
	} else {
		const char* home = getenv("HOME");
		if (home == nullptr || home[0] != '/')
			return B_ENTRY_NOT_FOUND;
		*base = home;
		*directory = home;
		*directory += "/.config";
	}
	*directory += "/transkit";
	return B_OK;
}

// Creates every missing directory of path below base, which must exist.
status_t MakeDirectoriesBelow(const std::string& base, const std::string& path)
{
	struct stat info;
	if (stat(base.c_str(), &info) != 0)
		return StatusFromErrno(errno);
	if (!S_ISDIR(info.st_mode))
		return B_NOT_A_DIRECTORY;
	// Each pass takes a longer prefix: with base "/home/u" these are "/home/u", "/home/u/.config"
	// and "/home/u/.config/transkit". The last has no slash after it, so substr takes the whole
	// path and the loop ends.
	for (size_t slash = path.find('/', base.size());; slash = path.find('/', slash + 1)) {
		std::string prefix = path.substr(0, slash);
		// The length test skips the base itself. EEXIST is accepted because a parent may be there
		// already or be made meanwhile by another process.
		if (prefix.size() > base.size() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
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
	std::string base;
	if (status_t status = SettingsLocation(&directory, &base); status != B_OK)
		return status;

	struct stat info;
	if (stat(directory.c_str(), &info) != 0) {
		if (!createIt)
			return B_ENTRY_NOT_FOUND;
		if (status_t status = MakeDirectoriesBelow(base, directory); status != B_OK)
			return status;
	} else if (!S_ISDIR(info.st_mode)) {
		return B_NOT_A_DIRECTORY;
	}
	return path->SetTo(directory.c_str());
}

status_t find_directory_base(directory_which which, BPath* directory, BPath* base)
{
	if (directory == nullptr || base == nullptr || which != B_USER_SETTINGS_DIRECTORY)
		return B_BAD_VALUE;
	std::string directoryPath;
	std::string basePath;
	if (status_t status = SettingsLocation(&directoryPath, &basePath); status != B_OK)
		return status;
	if (status_t status = directory->SetTo(directoryPath.c_str()); status != B_OK)
		return status;
	return base->SetTo(basePath.c_str());
}
