#include "GrowingSource.h"

#include <algorithm>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The roster is asked for at least this much more at a time.
constexpr off_t kAskStep = 64 << 10;

}  // namespace

GrowingSource::GrowingSource(int fd, GrowingState* state, AskForMore ask) :
	fFd(fd),
	fState(state),
	fAsk(ask)
{
	if (!fState->grows) {
		struct stat info;
		fState->filled = fstat(fd, &info) == 0 ? info.st_size : 0;
		fState->ended = true;
		fState->readStatus = B_OK;
	}
}

status_t GrowingSource::Reach(off_t end) const
{
	while (!fState->ended && fState->filled < end) {
		off_t want = std::max(end, fState->filled + kAskStep);
		if (end == INT64_MAX)
			want = INT64_MAX;
		if (!fAsk(want, fState))
			return B_IO_ERROR;
	}
	return B_OK;
}

ssize_t GrowingSource::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	if (size == 0)
		return 0;
	if (position > INT64_MAX - off_t(size))
		size = size_t(INT64_MAX - position);
	if (status_t status = Reach(position + off_t(size)); status != B_OK)
		return status;
	if (position >= fState->filled) {
		// Past the end: the stream's own error, as the roster's reader
		// would have returned it.
		return fState->readStatus < 0 && fState->ended ? fState->readStatus : 0;
	}
	size_t wanted = size_t(std::min<off_t>(off_t(size), fState->filled - position));
	size_t done = 0;
	char* out = static_cast<char*>(buffer);
	while (done < wanted) {
		ssize_t got = pread(fFd, out + done, wanted - done, position + off_t(done));
		if (got < 0)
			return B_IO_ERROR;
		if (got == 0)
			break;
		done += size_t(got);
	}
	return ssize_t(done);
}

ssize_t GrowingSource::WriteAt(off_t, const void*, size_t)
{
	return B_NOT_ALLOWED;
}

off_t GrowingSource::Seek(off_t position, uint32 seekMode)
{
	off_t base = 0;
	if (seekMode == SEEK_CUR) {
		base = fPosition;
	} else if (seekMode == SEEK_END) {
		if (status_t status = Reach(INT64_MAX); status != B_OK)
			return status;
		base = fState->filled;
	} else if (seekMode != SEEK_SET) {
		return B_BAD_VALUE;
	}
	if (position < 0 ? base < -position : base > INT64_MAX - position)
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}

off_t GrowingSource::Position() const
{
	return fPosition;
}

status_t GrowingSource::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	if (status_t status = Reach(INT64_MAX); status != B_OK)
		return status;
	*size = fState->filled;
	return B_OK;
}
