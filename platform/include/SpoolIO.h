// BSpoolIO: a growable stream for data that may be large, such as a bitmap
// stream handed from one add-on to the next. It holds its bytes in memory
// while they are few; once the stream would grow past its memory limit, its
// content moves to an unnamed temporary file (gone when the stream goes) and
// every later read and write goes to that file through the page cache, so a
// large stream costs no process memory of its own.
//
// Reads, writes, seeks and sizes behave as those of BMallocIO, byte for byte,
// whether the bytes are in memory or in the file. When the temporary file
// cannot be made or written (no temporary directory, a full disk), the write
// or SetSize that needed it fails with that status and the stream keeps what
// it held before; nothing is lost or cut short in silence.
#ifndef _SPOOL_IO_H
#define _SPOOL_IO_H

#include <memory>
#include <string>

#include "DataIO.h"

// Streams of up to this many bytes stay in memory: a small bitmap (up to
// about 1450 x 1450 pixels) costs no file, while a large canvas is never held
// twice when its producer already holds one copy.
constexpr size_t kSpoolMemoryLimit = 8 * 1024 * 1024;

// The directory a stream made without one spools to: TMPDIR when set and not
// empty, else /tmp.
std::string SpoolDirectory();

class BSpoolIO : public BPositionIO {
public:
	// The temporary file goes to directory; null means TMPDIR when set and
	// not empty, else /tmp.
	explicit BSpoolIO(size_t memoryLimit = kSpoolMemoryLimit, const char* directory = NULL);
	~BSpoolIO() override;
	BSpoolIO(const BSpoolIO&) = delete;
	BSpoolIO& operator=(const BSpoolIO&) = delete;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	// True once the content has moved to the temporary file.
	bool IsSpooled() const { return fFd >= 0; }
	// The status of the first failure to make, write or size the temporary
	// file, or B_OK: what a caller tells apart from a failure of its own.
	status_t SpoolError() const { return fSpoolError; }
	// The directory the temporary file goes to, for messages about it.
	const std::string& Directory() const { return fDirectory; }

private:
	status_t _Spool();
	// Notes the first failure of the temporary file; returns status.
	status_t _Failed(status_t status);

	std::unique_ptr<BMallocIO> fMemory;
	size_t fMemoryLimit;
	std::string fDirectory;
	int fFd = -1;
	off_t fLength = 0;  // the stream's length once spooled
	off_t fPosition = 0;
	status_t fSpoolError = B_OK;
};

#endif
