/*
 * Tells what a name given by the user stands for, comparing files by device and inode so that
 * links and different spellings of one path match.
 */
#include "HostStreams.h"

#include <sys/stat.h>
#include <unistd.h>

std::string InputName(const std::string& path)
{
	return path == "-" ? "standard input" : path;
}

bool SameFile(const std::string& a, const std::string& b)
{
	struct stat first;
	struct stat second;
	if (a == "-" || b == "-" || stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0)
		return false;
	return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsStandardOutput(const std::string& path)
{
	struct stat file;
	struct stat output;
	// A pipe or terminal as output gives false, as does a failed stat.
	if (path == "-" || stat(path.c_str(), &file) != 0 || fstat(STDOUT_FILENO, &output) != 0
		|| !S_ISREG(output.st_mode))
		return false;
	return file.st_dev == output.st_dev && file.st_ino == output.st_ino;
}
