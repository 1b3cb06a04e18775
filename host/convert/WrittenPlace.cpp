#include "WrittenPlace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed before a chain counts as a loop, as the kernel counts.
const int kMaxLinks = 40;

// "a/b" and "c" for "a/b/c", "." and "c" for "c", "/" and "c" for "/c";
// trailing slashes do not count.
void Split(std::string path, std::string* directory, std::string* name)
{
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	size_t slash = path.rfind('/');
	if (slash == std::string::npos) {
		*directory = ".";
		*name = path;
	} else {
		*directory = slash == 0 ? "/" : path.substr(0, slash);
		*name = path.substr(slash + 1);
	}
}

std::string Join(const std::string& directory, const std::string& name)
{
	if (name.empty() || name == ".")
		return directory;
	if (name == "..") {
		size_t slash = directory.rfind('/');
		return slash == 0 || slash == std::string::npos ? "/" : directory.substr(0, slash);
	}
	return directory == "/" ? "/" + name : directory + "/" + name;
}

}  // namespace

std::string WrittenPlaces::_Directory(const std::string& directory)
{
	if (auto known = fDirectories.find(directory); known != fDirectories.end())
		return known->second;
	std::string real;
	char resolved[PATH_MAX];
	if (realpath(directory.c_str(), resolved) != nullptr) {
		real = resolved;
	} else {
		// Not there (yet): its name under its parent's real path, "." and
		// ".." taken by their names, as making the directories takes them.
		// Each step is a shorter path; "." and "/" always resolve.
		std::string parent;
		std::string name;
		Split(directory, &parent, &name);
		real = parent == directory ? directory : Join(_Directory(parent), name);
	}
	fDirectories.emplace(directory, real);
	return real;
}

WrittenPlace WrittenPlaces::Of(const std::string& path)
{
	WrittenPlace place;
	std::string at = path;
	for (int hops = 0; hops <= kMaxLinks; hops++) {
		struct stat info;
		if (lstat(at.c_str(), &info) != 0) {
			// Nothing there yet: the file is made under this name.
			std::string directory;
			std::string name;
			Split(at, &directory, &name);
			place.path = Join(_Directory(directory), name);
			return place;
		}
		if (!S_ISLNK(info.st_mode)) {
			place.exists = true;
			place.device = info.st_dev;
			place.inode = info.st_ino;
			std::string directory;
			std::string name;
			Split(at, &directory, &name);
			place.path = name == "." || name == ".." || name == "/"
				? _Directory(at)
				: Join(_Directory(directory), name);
			return place;
		}
		char text[PATH_MAX];
		ssize_t length = readlink(at.c_str(), text, sizeof(text) - 1);
		if (length <= 0)
			return place;
		std::string next(text, size_t(length));
		if (next[0] != '/') {
			std::string directory;
			std::string name;
			Split(at, &directory, &name);
			next = directory + "/" + next;
		}
		at = next;
	}
	return place;
}
