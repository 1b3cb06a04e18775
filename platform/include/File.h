// BFile: a file as a positionable stream. Reads and writes go to the file
// through a small buffer, so large files are never loaded whole.
#ifndef _FILE_H
#define _FILE_H

#include <memory>

#include "DataIO.h"

// Open modes (values of the platform's open flags).
enum : uint32 {
	B_READ_ONLY = 0x0000,
	B_WRITE_ONLY = 0x0001,
	B_READ_WRITE = 0x0002,
	B_FAIL_IF_EXISTS = 0x0100,
	B_CREATE_FILE = 0x0200,
	B_ERASE_FILE = 0x0400,
	B_OPEN_AT_END = 0x0800,
};

class BFile : public BPositionIO {
public:
	BFile();
	BFile(const char* path, uint32 openMode);
	~BFile() override;
	BFile(const BFile&) = delete;
	BFile& operator=(const BFile&) = delete;

	status_t SetTo(const char* path, uint32 openMode);
	// Wraps an already open descriptor (for example standard output) without
	// taking ownership of it. Seeking such a stream fails when the descriptor
	// is not seekable; sequential writes still work.
	status_t SetToDescriptor(int fd, uint32 openMode);
	void Unset();
	status_t InitCheck() const;

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	// Writes out buffered data; returns the first write error met, if any.
	status_t Sync();
	// The descriptor the file reads and writes (-1 when unset). Reads go
	// through pread, so another reader of the descriptor, which moves its
	// offset, does not move this stream.
	int Descriptor() const { return fFd; }

private:
	status_t _FlushWrite();
	void _DropReadBuffer();

	int fFd = -1;
	bool fOwnsFd = false;
	// Whether the descriptor can seek (a pipe, FIFO or terminal cannot):
	// asked once, when the descriptor is set.
	bool fSeekable = false;
	status_t fInitStatus = B_NO_INIT;
	uint32 fMode = 0;
	off_t fPosition = 0;  // logical position of the stream

	// One buffer serves either pending writes or read-ahead, never both.
	std::unique_ptr<char[]> fBuffer;
	off_t fBufferStart = 0;  // file offset of fBuffer[0]
	size_t fBufferLength = 0;  // valid bytes (read-ahead) or pending bytes
	bool fBufferDirty = false;  // true when the buffer holds pending writes
	status_t fWriteError = B_OK;
};

#endif
