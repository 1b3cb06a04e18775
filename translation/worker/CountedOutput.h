// The roster's output file as a worker's add-on writes it straight: the
// writes pass to the file, and on the way the furthest byte written and the
// first write that failed are kept, for the roster to tell its own
// destination stream what it would have seen of them (DirectOutput.h).
#ifndef COUNTED_OUTPUT_H
#define COUNTED_OUTPUT_H

#include "File.h"

class CountedOutput : public BPositionIO {
public:
	explicit CountedOutput(BFile* file);

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	int64 Reach() const { return fReach; }
	status_t WriteError() const { return fWriteError; }

private:
	ssize_t Note(off_t position, ssize_t written);

	BFile* fFile;
	int64 fReach = 0;
	status_t fWriteError = B_OK;
};

#endif
