// Where writing a path lands, told apart from how the path is spelled: two
// names that write the same file have the same place, whether they are
// relative or absolute, go through "." and "..", or through links, and
// whether the file exists yet or not.
#ifndef WRITTEN_PLACE_H
#define WRITTEN_PLACE_H

#include <string>
#include <sys/types.h>
#include <unordered_map>

struct WrittenPlace {
	// The absolute path of the file written: the real path of the directory
	// that holds (or will hold) it and its name there. Empty when writing
	// the path can land nowhere (a loop of links).
	std::string path;
	bool exists = false;
	dev_t device = 0;  // with exists
	ino_t inode = 0;
};

// Finds places as OutputFile writes them: a link is followed to the file
// it leads to, a dangling one to the name it would create. Directories that
// do not exist yet are taken as the job's MakeDirectories makes them, their
// names joined to their nearest existing parent's real path. Each directory
// is resolved once: many paths share one.
class WrittenPlaces {
public:
	WrittenPlace Of(const std::string& path);

private:
	// The real path of directory, or of what it becomes once made.
	std::string _Directory(const std::string& directory);

	std::unordered_map<std::string, std::string> fDirectories;
};

#endif
