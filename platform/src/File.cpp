/*
 * Implements a buffered file over a POSIX descriptor. One buffer serves either as read-ahead or as
 * storage for pending writes, and fBufferDirty tells which; fBufferStart and fBufferLength give
 * the file range it covers. ReadAt flushes pending writes before reading, and WriteAt drops
 * read-ahead before storing. A failed flush is remembered in fWriteError until WriteAt or Sync
 * reports it. SetTo or SetToDescriptor must succeed before any transfer.
 */
#include "File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both the capacity of the buffer and the size from which transfers bypass it.
constexpr size_t kBufferSize = 64 * 1024;

int OpenFlags(uint32 mode)
{
	int flags = 0;
	// The access mode sits in the low two bits; the other flags are independent and are added
	// below.
	switch (mode & 0x3) {
		case B_READ_ONLY: flags = O_RDONLY; break;
		case B_WRITE_ONLY: flags = O_WRONLY; break;
		default: flags = O_RDWR; break;
	}
	if (mode & B_CREATE_FILE)
		flags |= O_CREAT;
	if (mode & B_ERASE_FILE)
		flags |= O_TRUNC;
	if (mode & B_FAIL_IF_EXISTS)
		flags |= O_EXCL;
	if (mode & B_OPEN_AT_END)
		flags |= O_APPEND;
	// Keeps the descriptor from being inherited by programs started with exec.
	return flags | O_CLOEXEC;
}

// Reads until size bytes came or the file ended.
ssize_t FullPread(int fd, void* buffer, size_t size, off_t position)
{
	size_t done = 0;
	while (done < size) {
		ssize_t count
			= pread(fd, static_cast<char*>(buffer) + done, size - done, position + off_t(done));
		if (count < 0) {
			if (errno == EINTR)
				continue;
			// Bytes already read win over the error, which is reported only if nothing came.
			return done > 0 ? ssize_t(done) : StatusFromErrno(errno);
		}
		if (count == 0)
			break;
		done += size_t(count);
	}
	return ssize_t(done);
}

// Writes all bytes, at the position when seekable, else at the descriptor's
// own offset.
status_t FullWrite(int fd, const void* buffer, size_t size, off_t position, bool seekable)
{
	size_t done = 0;
	while (done < size) {
		const char* from = static_cast<const char*>(buffer) + done;
		ssize_t count = seekable ? pwrite(fd, from, size - done, position + off_t(done))
								 : write(fd, from, size - done);
		if (count < 0) {
			if (errno == EINTR)
				continue;
			// Unlike in FullPread, partial progress is not reported: some bytes may have reached
			// the file when this returns an error.
			return StatusFromErrno(errno);
		}
		done += size_t(count);
	}
	return B_OK;
}

bool IsSeekable(int fd)
{
	// Moving by 0 changes nothing, but fails on pipes and sockets.
	return lseek(fd, 0, SEEK_CUR) >= 0;
}

}  // namespace

BFile::BFile() = default;

BFile::BFile(const char* path, uint32 openMode)
{
	SetTo(path, openMode);
}

BFile::~BFile()
{
	Unset();
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	Unset();
	if (path == nullptr)
		return fInitStatus = B_BAD_VALUE;
	int fd = open(path, OpenFlags(openMode), 0644);
	if (fd < 0)
		return fInitStatus = StatusFromErrno(errno);
	// Zeroed so that after a failed fstat no file type matches and IsSeekable decides below.
	struct stat info = {};
	if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
		// A directory can be opened for reading, so it is refused here. The descriptor is not yet
		// in fFd, so Unset would not close it.
		close(fd);
		return fInitStatus = B_IS_A_DIRECTORY;
	}
	fFd = fd;
	fOwnsFd = true;
	fSeekable = S_ISREG(info.st_mode) || S_ISBLK(info.st_mode) || IsSeekable(fd);
	fMode = openMode;
	fPosition = 0;
	return fInitStatus = B_OK;
}

// Borrows the descriptor: Unset flushes to it but leaves it open. The position starts at the
// descriptor's current offset, or at 0 if it cannot seek.
status_t BFile::SetToDescriptor(int fd, uint32 openMode)
{
	Unset();
	if (fd < 0)
		return fInitStatus = B_BAD_VALUE;
	fFd = fd;
	fOwnsFd = false;
	fMode = openMode;
	off_t offset = lseek(fd, 0, SEEK_CUR);
	fSeekable = offset >= 0;
	fPosition = fSeekable ? offset : 0;
	return fInitStatus = B_OK;
}

void BFile::Unset()
{
	if (fFd >= 0) {
		// Must run before the close and before the buffer is released. The result is dropped and
		// fWriteError is reset below, so call Sync first to learn of a failure.
		_FlushWrite();
		if (fOwnsFd)
			close(fFd);
	}
	fFd = -1;
	fOwnsFd = false;
	fSeekable = false;
	fInitStatus = B_NO_INIT;
	fBuffer.reset();
	fBufferLength = 0;
	fBufferDirty = false;
	fWriteError = B_OK;
	fPosition = 0;
}

status_t BFile::InitCheck() const
{
	return fInitStatus;
}

status_t BFile::_FlushWrite()
{
	if (!fBufferDirty)
		return B_OK;
	status_t status = FullWrite(fFd, fBuffer.get(), fBufferLength, fBufferStart, fSeekable);
	// The buffer is emptied even after a failure, so the same bytes are not tried again. Of
	// several failures the first is kept.
	fBufferDirty = false;
	fBufferLength = 0;
	if (status != B_OK && fWriteError == B_OK)
		fWriteError = status;
	return status;
}

void BFile::_DropReadBuffer()
{
	// Pending writes must survive here, since they exist nowhere else yet.
	if (!fBufferDirty)
		fBufferLength = 0;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	ssize_t result = ReadAt(fPosition, buffer, size);
	if (result > 0)
		fPosition += result;
	return result;
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	ssize_t result = WriteAt(fPosition, buffer, size);
	if (result > 0)
		fPosition += result;
	return result;
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (position < 0)
		return B_BAD_VALUE;
	if ((fMode & 0x3) == B_WRITE_ONLY)
		return B_NOT_ALLOWED;
	// Reads go to the file, so pending bytes must get there first or the caller would see old
	// data.
	if (fBufferDirty) {
		if (status_t status = _FlushWrite(); status != B_OK)
			return status;
	}
	if (size == 0)
		return 0;

	char* out = static_cast<char*>(buffer);
	size_t done = 0;
	// Serve what the read-ahead buffer holds.
	if (fBufferLength > 0 && position >= fBufferStart
		&& position < fBufferStart + off_t(fBufferLength)) {
		// With the buffer covering 1000 to 1499, a read of 200 bytes at 1400 takes 100 from offset
		// 400 and continues at 1500 for the other 100.
		size_t offset = size_t(position - fBufferStart);
		size_t count = fBufferLength - offset;
		if (count > size)
			count = size;
		memcpy(out, fBuffer.get() + offset, count);
		done = count;
		if (done == size)
			return ssize_t(done);
		position += off_t(done);
	}

	size_t rest = size - done;
	// Large remainders go straight to the caller's memory, saving a copy. If the buffer already
	// supplied bytes, an error here gives way to that short count.
	if (rest >= kBufferSize) {
		ssize_t count = FullPread(fFd, out + done, rest, position);
		if (count < 0)
			return done > 0 ? ssize_t(done) : count;
		return ssize_t(done + size_t(count));
	}

	if (!fBuffer)
		fBuffer.reset(new (std::nothrow) char[kBufferSize]);
	// Without memory for the buffer the read still works, just without read-ahead.
	if (!fBuffer) {
		ssize_t count = FullPread(fFd, out + done, rest, position);
		if (count < 0)
			return done > 0 ? ssize_t(done) : count;
		return ssize_t(done + size_t(count));
	}
	ssize_t count = FullPread(fFd, fBuffer.get(), kBufferSize, position);
	if (count < 0) {
		// Forgets the old range, as the buffer was handed over for refilling.
		fBufferLength = 0;
		return done > 0 ? ssize_t(done) : count;
	}
	fBufferStart = position;
	fBufferLength = size_t(count);
	size_t take = fBufferLength < rest ? fBufferLength : rest;
	memcpy(out + done, fBuffer.get(), take);
	return ssize_t(done + take);
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (position < 0)
		return B_BAD_VALUE;
	if ((fMode & 0x3) == B_READ_ONLY)
		return B_NOT_ALLOWED;
	if (fWriteError != B_OK) {
		// A write that failed while flushing is reported once, here.
		status_t status = fWriteError;
		fWriteError = B_OK;
		// The bytes of this call are not taken; the next write proceeds normally.
		return status;
	}
	if (size == 0)
		return 0;
	_DropReadBuffer();

	// Only a write that continues exactly where the pending bytes end can join them: with 100
	// bytes pending from 0, one at 100 joins, while one at 50 or 200 forces a flush.
	bool appends = fBufferDirty && position == fBufferStart + off_t(fBufferLength);
	if (fBufferDirty && (!appends || fBufferLength + size > kBufferSize)) {
		if (status_t status = _FlushWrite(); status != B_OK) {
			// The failure is returned right here, so the copy kept by _FlushWrite is cleared to
			// avoid reporting it twice.
			fWriteError = B_OK;
			return status;
		}
		appends = false;
	}
	// Nothing is pending at this point: a dirty buffer holds at least one byte, so a write this
	// large has already forced the flush above and order is kept.
	if (size >= kBufferSize) {
		status_t status = FullWrite(fFd, buffer, size, position, fSeekable);
		return status != B_OK ? ssize_t(status) : ssize_t(size);
	}
	if (!fBuffer)
		fBuffer.reset(new (std::nothrow) char[kBufferSize]);
	if (!fBuffer) {
		status_t status = FullWrite(fFd, buffer, size, position, fSeekable);
		return status != B_OK ? ssize_t(status) : ssize_t(size);
	}
	if (!appends) {
		fBufferStart = position;
		fBufferLength = 0;
		fBufferDirty = true;
	}
	// This fits: a fresh start has size below kBufferSize, and a joining write was checked above.
	// 65000 pending bytes accept 536 more, but 537 flush first.
	memcpy(fBuffer.get() + fBufferLength, buffer, size);
	fBufferLength += size;
	return ssize_t(size);
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
	if (fFd < 0)
		return B_NO_INIT;
	off_t base = 0;
	switch (seekMode) {
		case SEEK_SET: base = 0; break;
		case SEEK_CUR: base = fPosition; break;
		case SEEK_END: {
			off_t size;
			if (status_t status = GetSize(&size); status != B_OK)
				return status;
			base = size;
			break;
		}
		default: return B_BAD_VALUE;
	}
	if (base + position < 0)
		return B_BAD_VALUE;
	// Without seeking, only a move to the current position is accepted, so SEEK_CUR with 0 still
	// answers.
	if (!fSeekable && base + position != fPosition)
		return B_NOT_ALLOWED;
	fPosition = base + position;
	return fPosition;
}

off_t BFile::Position() const
{
	return fPosition;
}

status_t BFile::SetSize(off_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	// Flushing first lets the new size also cut pending bytes, instead of a later flush extending
	// the file again.
	if (status_t status = _FlushWrite(); status != B_OK)
		return status;
	// _FlushWrite leaves read-ahead alone, which may hold bytes beyond the new end.
	fBufferLength = 0;
	if (ftruncate(fFd, size) != 0)
		return StatusFromErrno(errno);
	return B_OK;
}

status_t BFile::GetSize(off_t* size) const
{
	if (fFd < 0)
		return B_NO_INIT;
	// Pending bytes count towards the size only once they are in the file, so even this const
	// method has to flush.
	auto* self = const_cast<BFile*>(this);
	if (status_t status = self->_FlushWrite(); status != B_OK)
		return status;
	struct stat info;
	if (fstat(fFd, &info) != 0)
		return StatusFromErrno(errno);
	*size = info.st_size;
	return B_OK;
}

status_t BFile::Sync()
{
	if (fFd < 0)
		return B_NO_INIT;
	status_t status = _FlushWrite();
	// Also reports a failure from an earlier flush, when nothing is pending now, and then clears
	// it.
	if (status == B_OK && fWriteError != B_OK)
		status = fWriteError;
	fWriteError = B_OK;
	return status;
}
