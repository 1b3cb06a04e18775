#include "SettingsFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Errors.h"

namespace {

// Closes the descriptor when it goes.
class FileDescriptor {
public:
	explicit FileDescriptor(int fd) :
		fFd(fd)
	{
	}
	~FileDescriptor() { Close(); }
	FileDescriptor(const FileDescriptor&) = delete;
	FileDescriptor& operator=(const FileDescriptor&) = delete;

	int Get() const { return fFd; }

	// False when the close reported an error (for a written file, the data
	// may not have reached the disk).
	bool Close()
	{
		if (fFd < 0)
			return true;
		int result = close(fFd);
		fFd = -1;
		return result == 0;
	}

private:
	int fFd;
};

status_t StatusOfErrno()
{
	switch (errno) {
		case ENOSPC:
		case EDQUOT:
		case EFBIG: return B_DEVICE_FULL;
		case ENOMEM: return B_NO_MEMORY;
		case EACCES:
		case EPERM:
		case EROFS: return B_NOT_ALLOWED;
		default: return B_IO_ERROR;
	}
}

bool WriteAll(int fd, const uint8* bytes, size_t size)
{
	while (size > 0) {
		ssize_t written = write(fd, bytes, size);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return false;
		}
		if (written == 0) {
			errno = ENOSPC;
			return false;
		}
		bytes += written;
		size -= size_t(written);
	}
	return true;
}

std::atomic<unsigned> sTemporaryCounter{0};

}  // namespace

ssize_t ReadSettingsFile(const char* path, void* buffer, size_t size)
{
	// O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
	// writer. It changes nothing for a regular file.
	FileDescriptor file(open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
	if (file.Get() < 0)
		return -1;
	struct stat info;
	if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
		return -1;
	uint8* bytes = static_cast<uint8*>(buffer);
	size_t count = 0;
	while (count < size) {
		ssize_t got = pread(file.Get(), bytes + count, size - count, off_t(count));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		count += size_t(got);
	}
	return ssize_t(count);
}

status_t ReplaceSettingsFile(const char* path, const void* bytes, size_t size)
{
	mode_t mode = 0644;
	struct stat existing;
	if (lstat(path, &existing) == 0 && S_ISREG(existing.st_mode))
		mode = existing.st_mode & 07777;

	// A name of this process's own beside the file, so that the rename stays
	// within one file system and two savers never share a file.
	std::string temporary;
	int fd = -1;
	for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
		char suffix[48];
		snprintf(suffix, sizeof(suffix), ".tmp-%ld-%u", long(getpid()),
			sTemporaryCounter.fetch_add(1));
		temporary = std::string(path) + suffix;
		fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
		if (fd < 0 && errno != EEXIST)
			return StatusOfErrno();
	}
	if (fd < 0)
		return B_IO_ERROR;

	FileDescriptor file(fd);
	bool written = (mode == 0644 || fchmod(fd, mode) == 0)
		&& WriteAll(fd, static_cast<const uint8*>(bytes), size) && fsync(fd) == 0;
	status_t status = written ? B_OK : StatusOfErrno();
	if (!file.Close() && status == B_OK)
		status = StatusOfErrno();
	if (status == B_OK && rename(temporary.c_str(), path) != 0)
		status = StatusOfErrno();
	if (status != B_OK)
		unlink(temporary.c_str());
	return status;
}
