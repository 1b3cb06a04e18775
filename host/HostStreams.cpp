/*
 * Opens a named input as a seekable stream and compares paths by the file behind them. OpenInput
 * picks between a BFile and a copy in memory made by ReadWhole, which leaves closing the
 * descriptor to its caller.
 */
#include "HostStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "File.h"
#include "StatusName.h"

namespace {

// Reads what fd holds until its end into memory.
std::unique_ptr<BPositionIO> ReadWhole(int fd, const std::string& name, std::string* error,
	status_t* status)
{
	auto memory = std::make_unique<BMallocIO>();
	std::unique_ptr<char[]> buffer(new char[65536]);
	for (;;) {
		ssize_t count = read(fd, buffer.get(), 65536);
		// A signal can interrupt the read before any data arrives; that is no failure, so it is
		// tried again.
		if (count < 0 && errno == EINTR)
			continue;
		if (count < 0) {
			*status = StatusFromErrno(errno);
			*error = name + ": cannot read: " + StatusMessage(*status);
			return nullptr;
		}
		if (count == 0)
			break;
		if (ssize_t written = memory->Write(buffer.get(), size_t(count)); written < 0) {
			*status = status_t(written);
			*error = name + ": cannot hold it in memory: " + StatusMessage(*status);
			return nullptr;
		}
	}
	// Writing left the position at the end, so the reader would otherwise find nothing.
	memory->Seek(0, SEEK_SET);
	return memory;
}

}  // namespace

std::unique_ptr<BPositionIO> OpenInput(const std::string& path, std::string* error,
	status_t* status)
{
	status_t ignored;
	if (status == nullptr)
		status = &ignored;
	if (path == "-")
		return ReadWhole(STDIN_FILENO, "standard input", error, status);
	// A pipe, FIFO or terminal cannot seek back for the add-ons' second
	// look: it is read whole first, as standard input is.
	struct stat info;
	// When stat fails, for example on a missing file, the path goes on to BFile, whose InitCheck
	// then supplies the error.
	if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)
		&& !S_ISBLK(info.st_mode)) {
		int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		if (fd < 0) {
			*status = StatusFromErrno(errno);
			*error = "cannot open " + path + ": " + StatusMessage(*status);
			return nullptr;
		}
		std::unique_ptr<BPositionIO> memory = ReadWhole(fd, path, error, status);
		close(fd);
		return memory;
	}
	auto file = std::make_unique<BFile>(path.c_str(), B_READ_ONLY);
	if (*status = file->InitCheck(); *status != B_OK) {
		*error = "cannot open " + path + ": " + StatusMessage(*status);
		return nullptr;
	}
	return file;
}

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
	// Device and inode together identify a file, so hard links and different spellings of a path
	// match too.
	return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsStandardOutput(const std::string& path)
{
	struct stat file;
	struct stat output;
	// Only a regular file can grow under its reader, so a terminal or pipe as standard output
	// gives false.
	if (path == "-" || stat(path.c_str(), &file) != 0 || fstat(STDOUT_FILENO, &output) != 0
		|| !S_ISREG(output.st_mode))
		return false;
	return file.st_dev == output.st_dev && file.st_ino == output.st_ino;
}
