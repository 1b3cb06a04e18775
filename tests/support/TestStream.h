// A memory stream for tests: records every call and injects errors and short
// reads at chosen calls.
#ifndef TEST_STREAM_H
#define TEST_STREAM_H

#include <map>
#include <string>
#include <vector>

#include "DataIO.h"

class TestStream : public BPositionIO {
public:
	enum CallKind { kRead, kWrite, kSeek, kPosition };
	struct Call {
		CallKind kind;
		off_t position;  // where a read or write started, or the seek target
		size_t size;  // bytes asked for
		ssize_t result;  // what the call returned
	};

	TestStream() = default;
	explicit TestStream(std::vector<uint8> data) :
		fData(std::move(data))
	{
	}
	TestStream(const void* data, size_t size);
	static TestStream FromString(const std::string& text);

	// The n-th Read (counted from 1) returns status instead of reading.
	void FailRead(int n, status_t status) { fReadFailures[n] = status; }
	// The n-th Write returns status and writes nothing.
	void FailWrite(int n, status_t status) { fWriteFailures[n] = status; }
	// Every Write from the n-th on fails with status.
	void FailWritesFrom(int n, status_t status)
	{
		fWriteFailFrom = n;
		fWriteFailStatus = status;
	}
	// The n-th Read returns at most count bytes.
	void ShortRead(int n, size_t count) { fShortReads[n] = count; }
	// Every Read returns at most count bytes (0: no limit). Note that the
	// add-ons take a short read as the end of the data.
	void LimitReads(size_t count) { fReadLimit = count; }

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;

	const std::vector<uint8>& Data() const { return fData; }
	std::string Text() const { return std::string(fData.begin(), fData.end()); }
	const std::vector<Call>& Calls() const { return fCalls; }
	std::vector<Call> CallsOf(CallKind kind) const;
	int ReadCount() const { return fReads; }
	int WriteCount() const { return fWrites; }

private:
	std::vector<uint8> fData;
	off_t fPosition = 0;
	int fReads = 0;
	int fWrites = 0;
	std::map<int, status_t> fReadFailures;
	std::map<int, status_t> fWriteFailures;
	std::map<int, size_t> fShortReads;
	int fWriteFailFrom = 0;
	status_t fWriteFailStatus = B_OK;
	size_t fReadLimit = 0;
	mutable std::vector<Call> fCalls;
};

#endif
