#include "GrowingSource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The roster is asked for at least this much more at a time.
constexpr off_t kAskStep = 64 << 10;
// A short read fetches this much of what the slot holds at once: an
// add-on reads a bitmap row by row, a header field by field.
constexpr size_t kReadAhead = 64 << 10;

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
	char* out = static_cast<char*>(buffer);
	size_t done = 0;
	// What the read-ahead holds first; a short read then fills it again,
	// never past what the slot holds, so a growing stream is asked for no
	// more than the add-on reads.
	if (fBufferLength > 0 && position >= fBufferStart
		&& position < fBufferStart + off_t(fBufferLength)) {
		done = std::min(wanted, fBufferLength - size_t(position - fBufferStart));
		memcpy(out, fBuffer.get() + (position - fBufferStart), done);
	}
	if (done < wanted && wanted - done < kReadAhead) {
		if (!fBuffer)
			fBuffer.reset(new (std::nothrow) char[kReadAhead]);
		off_t at = position + off_t(done);
		size_t ahead = size_t(std::min<off_t>(off_t(kReadAhead), fState->filled - at));
		ssize_t got = fBuffer ? Fill(fBuffer.get(), ahead, at) : 0;
		if (got < 0)
			return done > 0 ? ssize_t(done) : got;
		fBufferStart = at;
		fBufferLength = size_t(got);
		size_t take = std::min(wanted - done, fBufferLength);
		memcpy(out + done, fBuffer.get(), take);
		done += take;
	}
	if (done < wanted) {
		ssize_t got = Fill(out + done, wanted - done, position + off_t(done));
		if (got < 0)
			return done > 0 ? ssize_t(done) : got;
		done += size_t(got);
	}
	return ssize_t(done);
}

ssize_t GrowingSource::Fill(char* out, size_t size, off_t position) const
{
	size_t done = 0;
	while (done < size) {
		ssize_t got = pread(fFd, out + done, size - done, position + off_t(done));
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
