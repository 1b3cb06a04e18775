#include "HostStreams.h"

#include <sys/stat.h>
#include <unistd.h>

#include "File.h"
#include "StatusName.h"

std::unique_ptr<BPositionIO> OpenInput(const std::string& path, std::string* error,
	status_t* status)
{
	status_t ignored;
	if (status == nullptr)
		status = &ignored;
	if (path == "-") {
		auto memory = std::make_unique<BMallocIO>();
		char buffer[65536];
		for (;;) {
			ssize_t count = read(STDIN_FILENO, buffer, sizeof(buffer));
			if (count < 0) {
				*status = StatusFromErrno(errno);
				*error = "cannot read standard input: " + DescribeStatus(*status);
				return nullptr;
			}
			if (count == 0)
				break;
			if (ssize_t written = memory->Write(buffer, size_t(count)); written < 0) {
				*status = status_t(written);
				*error = "cannot hold standard input: " + DescribeStatus(*status);
				return nullptr;
			}
		}
		memory->Seek(0, SEEK_SET);
		return memory;
	}
	auto file = std::make_unique<BFile>(path.c_str(), B_READ_ONLY);
	if (*status = file->InitCheck(); *status != B_OK) {
		*error = "cannot open " + path + ": " + DescribeStatus(*status);
		return nullptr;
	}
	return file;
}

bool SameFile(const std::string& a, const std::string& b)
{
	struct stat first;
	struct stat second;
	if (a == "-" || b == "-" || stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0)
		return false;
	return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
