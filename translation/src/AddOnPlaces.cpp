/*
 * Finds add-on files on disk and judges the places they lie in. The places come from
 * TRANSKIT_ADDONS or, failing that, from a directory worked out from where this library itself was
 * loaded. Directories are then listed for .so files, and names are compared with file names
 * without opening the files. The functions share no state and ask the file system afresh on each
 * call.
 */
#include "AddOnPlaces.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>

#include "TranslatorRoster.h"

bool IsDirectory(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> SplitColons(const std::string& text)
{
	std::vector<std::string> parts;
	size_t start = 0;
	// For "a::b:" this yields "a" and "b": the empty parts between the two colons and after the
	// last are dropped. start can reach the text's length but not pass it, which substr accepts.
	for (;;) {
		size_t colon = text.find(':', start);
		std::string part = text.substr(start, colon == std::string::npos ? colon : colon - start);
		if (!part.empty())
			parts.push_back(part);
		if (colon == std::string::npos)
			break;
		start = colon + 1;
	}
	return parts;
}

std::optional<std::vector<std::string>> ListedPlaces()
{
	const char* list = getenv("TRANSKIT_ADDONS");
	if (list == nullptr || list[0] == '\0')
		return std::nullopt;
	return SplitColons(list);
}

std::vector<std::string> DefaultPlaces()
{
	// A list of colons alone gives an empty vector rather than nullopt, so the default directory
	// is not used then.
	return ListedPlaces().value_or(std::vector<std::string>{BTranslatorRoster::DefaultDirectory()});
}

bool AddOnFiles(const std::string& directory, std::vector<std::string>* files)
{
	// Closed however the listing ends.
	std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
	if (!dir)
		return false;
	while (dirent* entry = readdir(dir.get())) {
		std::string name = entry->d_name;
		// The size test leaves out a file named just ".so".
		if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
			files->push_back(directory + "/" + name);
	}
	dir.reset();
	// readdir promises no order, so sorting keeps the result repeatable. It covers the whole
	// vector, including entries the caller had already put there.
	std::sort(files->begin(), files->end());
	return true;
}

std::string FileStem(const std::string& path)
{
	size_t slash = path.rfind('/');
	std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
	if (size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
		stem = stem.substr(0, dot);
	return stem;
}

std::string Untrusted(const std::string& path)
{
	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		return "";
	bool directory = S_ISDIR(info.st_mode);
	// The sticky bit excuses a directory, not a file: a directory of mode 1777 passes, one of mode
	// 0777 is reported. Only the write bit for others is looked at, not the group's.
	if ((info.st_mode & S_IWOTH) != 0 && !(directory && (info.st_mode & S_ISVTX) != 0)) {
		return std::string(directory ? "add-on directory " : "add-on ") + path
			+ " is writable by other users";
	}
	if (directory)
		return "";
	size_t slash = path.rfind('/');
	// "x.so" has the parent "." and "/x.so" keeps its slash as "/", where a plain cut would leave
	// an empty path.
	std::string parent = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
	if (stat(parent.c_str(), &info) == 0 && (info.st_mode & S_IWOTH) != 0
		&& (info.st_mode & S_ISVTX) == 0)
		return "add-on " + path + " is in a directory writable by other users";
	return "";
}

// For "/a/Wicket.so" both "wicket" and "WICKET.SO" match.
bool NamesFile(const std::string& name, const std::string& path)
{
	size_t slash = path.rfind('/');
	std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
	return strcasecmp(name.c_str(), file.c_str()) == 0
		|| strcasecmp(name.c_str(), FileStem(path).c_str()) == 0;
}

std::string BTranslatorRoster::DefaultDirectory()
{
	// The directory of this library: build/lib in the build tree (add-ons in
	// build/add-ons), PREFIX/lib in an install (add-ons in
	// PREFIX/lib/transkit/add-ons).
	Dl_info self;
	if (dladdr(reinterpret_cast<void*>(&BTranslatorRoster::DefaultDirectory), &self) == 0
		|| self.dli_fname == nullptr)
		return "add-ons";
	// Links are resolved first, so the search starts beside the real library file. realpath
	// allocates its result, and free accepts the null it returns on failure.
	char* resolved = realpath(self.dli_fname, nullptr);
	std::string library = resolved != nullptr ? resolved : self.dli_fname;
	free(resolved);
	size_t slash = library.rfind('/');
	std::string directory = slash == std::string::npos ? "." : library.substr(0, slash);
	// With the library in /p/build/lib, parent is /p/build, so /p/build/add-ons is taken if it is
	// a directory, else /p/build/lib/transkit/add-ons, which is returned without a check that it
	// exists.
	std::string parent = directory.substr(0, directory.rfind('/'));
	if (IsDirectory(parent + "/add-ons"))
		return parent + "/add-ons";
	return directory + "/transkit/add-ons";
}
