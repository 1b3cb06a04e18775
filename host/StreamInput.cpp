/*
 * Makes a forward-only descriptor readable at any position by holding in memory what was read from
 * it. ReadAt, a seek from the end and GetSize first have _FillTo extend the held bytes, then
 * answer from them. The descriptor's end and each failure are remembered, so once one is met the
 * descriptor is not read again.
 */
#include "StreamInput.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <unistd.h>

#include "Errors.h"

StreamInput::StreamInput(int fd, bool owned, int64 limit) :
	fFd(fd),
	fOwned(owned),
	fLimit(limit)
{
}

StreamInput::~StreamInput()
{
	if (fOwned && fFd >= 0)
		close(fFd);
}

status_t StreamInput::_FillTo(uint64 end)
{
	if (fLimitReached)
		return B_LIMIT_REACHED;
	if (fReadError != B_OK)
		return fReadError;
	if (fMemoryError != B_OK)
		return fMemoryError;
	constexpr size_t kChunk = 65536;
	std::unique_ptr<char[]> chunk;
	// Whole chunks are kept, so more than end bytes may be held afterwards; if the descriptor ends
	// first, fewer are, and the result is still B_OK.
	while (!fEnded && fHeld.BufferLength() < end) {
		if (!chunk)
			chunk.reset(new (std::nothrow) char[kChunk]);
		if (!chunk)
			return fMemoryError = B_NO_MEMORY;
		ssize_t count = read(fFd, chunk.get(), kChunk);
		// A signal came before any byte did: try again, or fReadError would end the stream for
		// good.
		if (count < 0 && errno == EINTR)
			continue;
		if (count < 0)
			return fReadError = StatusFromErrno(errno);
		if (count == 0) {
			fEnded = true;
			break;
		}
		// One byte past the limit is enough to tell a stream that does not
		// fit from one that fills it exactly; none of it is kept.
		if (fLimit > 0 && fHeld.BufferLength() + size_t(count) > uint64(fLimit)) {
			fLimitReached = true;
			return B_LIMIT_REACHED;
		}
		if (ssize_t written
			= fHeld.WriteAt(off_t(fHeld.BufferLength()), chunk.get(), size_t(count));
			written < 0)
			return fMemoryError = status_t(written);
	}
	return B_OK;
}

ssize_t StreamInput::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	// A sum that wraps is pinned to the maximum, which asks for the whole stream.
	uint64 end = uint64(position) + size < uint64(position) ? UINT64_MAX : uint64(position) + size;
	// A failure does not spoil bytes already held: with 100 held, a read ending at 100 succeeds
	// and one ending at 101 returns the status.
	if (status_t status = _FillTo(end); status != B_OK && fHeld.BufferLength() < end)
		return status;
	return fHeld.ReadAt(position, buffer, size);
}

ssize_t StreamInput::WriteAt(off_t, const void*, size_t)
{
	return B_NOT_ALLOWED;
}

off_t StreamInput::Seek(off_t position, uint32 seekMode)
{
	off_t base = 0;
	switch (seekMode) {
		case SEEK_SET: base = 0; break;
		case SEEK_CUR: base = fPosition; break;
		case SEEK_END:
			if (status_t status = _FillTo(UINT64_MAX); status != B_OK)
				return status;
			base = off_t(fHeld.BufferLength());
			break;
		default: return B_BAD_VALUE;
	}
	// base is never negative here, so neither test can overflow: from base 10, -10 gives 0 and -11
	// is refused.
	if (position < -base || (position > 0 && base > INT64_MAX - position))
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}

off_t StreamInput::Position() const
{
	return fPosition;
}

status_t StreamInput::SetSize(off_t)
{
	return B_NOT_ALLOWED;
}

status_t StreamInput::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	// The size of a stream is known once it is read to its end.
	if (status_t status = const_cast<StreamInput*>(this)->_FillTo(UINT64_MAX); status != B_OK)
		return status;
	*size = off_t(fHeld.BufferLength());
	return B_OK;
}
