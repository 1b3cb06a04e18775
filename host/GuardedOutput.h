// The stream an add-on writes its output to. It passes everything on to the
// real output, and on the way counts how far the output reaches, stops it at
// a byte limit (--max-output) and remembers the first write that failed, so
// the host reports what really happened: an add-on reports any failed write
// as its own status (the GIF add-on says B_DEVICE_FULL for a closed pipe).
#ifndef GUARDED_OUTPUT_H
#define GUARDED_OUTPUT_H

#include "DataIO.h"
#include "DirectOutput.h"

class GuardedOutput : public BPositionIO, public BDirectOutput {
public:
	// limit is the most bytes the output may hold; 0 means no limit.
	GuardedOutput(BPositionIO* target, int64 limit);

	// Read and Write go to the target's own, so a target that cannot seek
	// (standard output) moves on as it writes.
	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	// A write that would take the output past the limit writes nothing and
	// fails with B_LIMIT_REACHED.
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	// The furthest byte written so far.
	int64 Reach() const { return fReach; }
	bool LimitReached() const { return fLimitReached; }
	// The status of the first write the target refused, or B_OK.
	status_t WriteError() const { return fWriteError; }

	// A file target without a limit: a sandboxed add-on may write it
	// straight (the worker counts its reach and its failed writes as this
	// does). With a limit, the worker writes a memory file that is copied
	// out through this stream, which refuses the write past it.
	BFile* DirectFile() override;
	void WroteDirectly(int64 reach, status_t writeError) override;

private:
	bool _Allows(off_t position, size_t size);
	ssize_t _Note(off_t position, ssize_t written);

	BPositionIO* fTarget;
	int64 fLimit;
	int64 fReach = 0;
	bool fLimitReached = false;
	status_t fWriteError = B_OK;
};

#endif
