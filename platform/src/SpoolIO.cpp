#include "SpoolIO.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <vector>

namespace {

// An unnamed file in directory, open for reading and writing: O_TMPFILE
// where the file system has it, else a new named file removed at once.
// Returns the descriptor, or a negative status.
int OpenUnnamedFile(const std::string& directory)
{
#ifdef O_TMPFILE
	int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
	if (fd >= 0)
		return fd;
#endif
	std::string pattern = directory + "/transkit-spool-XXXXXX";
	std::vector<char> name(pattern.begin(), pattern.end());
	name.push_back('\0');
	int named = mkostemp(name.data(), O_CLOEXEC);
	if (named < 0)
		return StatusFromErrno(errno);
	unlink(name.data());
	return named;
}

// Writes all size bytes at position.
status_t WriteFully(int fd, const void* buffer, size_t size, off_t position)
{
	const char* from = static_cast<const char*>(buffer);
	size_t done = 0;
	while (done < size) {
		ssize_t count = pwrite(fd, from + done, size - done, position + off_t(done));
		if (count < 0) {
			if (errno == EINTR)
				continue;
			return StatusFromErrno(errno);
		}
		if (count == 0)
			return B_IO_ERROR;
		done += size_t(count);
	}
	return B_OK;
}

}  // namespace

std::string SpoolDirectory()
{
	const char* fromEnvironment = getenv("TMPDIR");
	return fromEnvironment != nullptr && fromEnvironment[0] != '\0' ? fromEnvironment : "/tmp";
}

BSpoolIO::BSpoolIO(size_t memoryLimit, const char* directory) :
	fMemory(std::make_unique<BMallocIO>()),
	fMemoryLimit(memoryLimit),
	fDirectory(directory != nullptr ? directory : SpoolDirectory())
{
}

BSpoolIO::~BSpoolIO()
{
	if (fFd >= 0)
		close(fFd);
}

// Moves the content from memory to a new temporary file. On failure the
// stream stays in memory as it was.
status_t BSpoolIO::_Spool()
{
	int fd = OpenUnnamedFile(fDirectory);
	if (fd < 0)
		return _Failed(status_t(fd));
	if (status_t status = WriteFully(fd, fMemory->Buffer(), fMemory->BufferLength(), 0);
		status != B_OK) {
		close(fd);
		return _Failed(status);
	}
	fFd = fd;
	fLength = off_t(fMemory->BufferLength());
	fMemory.reset();
	return B_OK;
}

status_t BSpoolIO::_Failed(status_t status)
{
	if (fSpoolError == B_OK)
		fSpoolError = status;
	return status;
}

ssize_t BSpoolIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fFd < 0)
		return fMemory->ReadAt(position, buffer, size);
	if (position < 0)
		return B_BAD_VALUE;
	if (position >= fLength)
		return 0;
	if (off_t(size) < 0 || off_t(size) > fLength - position)
		size = size_t(fLength - position);
	char* to = static_cast<char*>(buffer);
	size_t done = 0;
	while (done < size) {
		ssize_t count = pread(fFd, to + done, size - done, position + off_t(done));
		if (count < 0) {
			if (errno == EINTR)
				continue;
			return done > 0 ? ssize_t(done) : ssize_t(StatusFromErrno(errno));
		}
		if (count == 0)
			break;
		done += size_t(count);
	}
	return ssize_t(done);
}

ssize_t BSpoolIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	if (size == 0)
		return 0;
	if (size > size_t(std::numeric_limits<off_t>::max() - position))
		return B_NO_MEMORY;
	off_t end = position + off_t(size);
	if (fFd < 0) {
		if (uint64(end) <= fMemoryLimit)
			return fMemory->WriteAt(position, buffer, size);
		if (status_t status = _Spool(); status != B_OK)
			return status;
	}
	if (status_t status = WriteFully(fFd, buffer, size, position); status != B_OK) {
		// The file is never longer than the stream: a later write past the
		// end must find zeros in the gap, not this write's remains. (Cutting
		// a file we own back to a length it had does not fail.)
		[[maybe_unused]] int trimmed = ftruncate(fFd, fLength);
		return _Failed(status);
	}
	if (end > fLength)
		fLength = end;
	return ssize_t(size);
}

off_t BSpoolIO::Seek(off_t position, uint32 seekMode)
{
	off_t base = 0;
	switch (seekMode) {
		case SEEK_SET: base = 0; break;
		case SEEK_CUR: base = fPosition; break;
		case SEEK_END: base = fFd >= 0 ? fLength : off_t(fMemory->BufferLength()); break;
		default: return B_BAD_VALUE;
	}
	if (base + position < 0)
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}

off_t BSpoolIO::Position() const
{
	return fPosition;
}

status_t BSpoolIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	if (fFd < 0) {
		if (uint64(size) <= fMemoryLimit)
			return fMemory->SetSize(size);
		if (status_t status = _Spool(); status != B_OK)
			return status;
	}
	if (ftruncate(fFd, size) != 0)
		return _Failed(StatusFromErrno(errno));
	fLength = size;
	return B_OK;
}

status_t BSpoolIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	*size = fFd >= 0 ? fLength : off_t(fMemory->BufferLength());
	return B_OK;
}
