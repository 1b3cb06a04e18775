// A read-only stream over a stretch of another stream: the bytes from offset
// to offset + size of the source, seen as a stream of their own from
// position 0. A frame's bitmap stream inside a spooled 'kmed' stream is
// handed to the PNG writer this way, read in place rather than copied.
#ifndef STREAM_SLICE_H
#define STREAM_SLICE_H

#include "DataIO.h"

class StreamSlice : public BPositionIO {
public:
	StreamSlice(BPositionIO* source, off_t offset, off_t size);

	// Reads stop at the end of the stretch; writes fail with B_NOT_ALLOWED.
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	// The status of the first read of the source that failed, or B_OK: a
	// reader reports it as a status of its own.
	status_t ReadError() const { return fReadError; }

private:
	BPositionIO* fSource;
	off_t fOffset;
	off_t fSize;
	off_t fPosition = 0;
	status_t fReadError = B_OK;
};

#endif
