// Byte streams: BDataIO (sequential) and BPositionIO (positionable), plus the
// two memory streams BMallocIO (growable, owns its buffer) and BMemoryIO
// (fixed buffer, read-only or writable).
//
// Contract relied on by the add-ons: Read returns the byte count (fewer than
// asked only at the end of the data, 0 at the end) or a negative status; Write
// returns a non-negative count or a negative status; Seek with SEEK_SET (0)
// positions from the start; Position returns the current offset.
#ifndef _DATA_IO_H
#define _DATA_IO_H

#include <cstdio>

#include "SupportDefs.h"

class BDataIO {
public:
	virtual ~BDataIO();
	virtual ssize_t Read(void* buffer, size_t size) = 0;
	virtual ssize_t Write(const void* buffer, size_t size) = 0;
};

class BPositionIO : public BDataIO {
public:
	// Read and Write go through ReadAt and WriteAt at Position() and move it.
	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

	// seekMode is SEEK_SET (0), SEEK_CUR (1) or SEEK_END (2). Returns the new
	// position or a negative status.
	virtual off_t Seek(off_t position, uint32 seekMode) = 0;
	virtual off_t Position() const = 0;

	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;
};

// A growable memory stream that owns its buffer.
class BMallocIO : public BPositionIO {
public:
	BMallocIO();
	~BMallocIO() override;
	BMallocIO(const BMallocIO&) = delete;
	BMallocIO& operator=(const BMallocIO&) = delete;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;

	const void* Buffer() const { return fData; }
	size_t BufferLength() const { return fLength; }

private:
	status_t _Reserve(size_t capacity);

	char* fData = nullptr;
	size_t fLength = 0;
	size_t fCapacity = 0;
	off_t fPosition = 0;
};

// A stream over a caller's buffer. Constructed from a const buffer it is
// read-only (writes fail with B_NOT_ALLOWED); it never grows.
class BMemoryIO : public BPositionIO {
public:
	BMemoryIO(void* data, size_t length);
	BMemoryIO(const void* data, size_t length);

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;

private:
	char* fData;
	size_t fLength;
	size_t fBufferSize;
	off_t fPosition = 0;
	bool fReadOnly;
};

#endif
