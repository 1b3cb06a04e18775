// An input that cannot seek (standard input, a pipe, a FIFO, a terminal) as
// a positionable stream for the add-ons, which look at a file's start and
// seek back to it. Bytes are read from the descriptor only as far as a reader
// asks for them and kept in memory, so identifying a stream reads its first
// bytes, not the whole of it; at most a byte limit (--max-input) is kept.
#ifndef STREAM_INPUT_H
#define STREAM_INPUT_H

#include "DataIO.h"

class StreamInput : public BPositionIO {
public:
	// Reads fd, which it closes when it goes if owned is set. limit is the
	// most bytes the stream may hold; 0 means no limit.
	StreamInput(int fd, bool owned, int64 limit);
	~StreamInput() override;
	StreamInput(const StreamInput&) = delete;
	StreamInput& operator=(const StreamInput&) = delete;

	// A read that reaches past what the descriptor gave so far reads on.
	// When it cannot (the limit, no memory, a read error) and the bytes
	// asked for are not all held, it fails with that status.
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	// Writes fail with B_NOT_ALLOWED.
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	// SEEK_END and GetSize read the stream to its end.
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	// Why the stream could not read on, once it could not; else B_OK.
	bool LimitReached() const { return fLimitReached; }
	status_t ReadError() const { return fReadError; }
	status_t MemoryError() const { return fMemoryError; }

private:
	// Reads until the stream holds end bytes or the descriptor ends.
	status_t _FillTo(uint64 end);

	int fFd;
	bool fOwned;
	int64 fLimit;
	BMallocIO fHeld;
	off_t fPosition = 0;
	bool fEnded = false;
	bool fLimitReached = false;
	status_t fReadError = B_OK;
	status_t fMemoryError = B_OK;
};

#endif
