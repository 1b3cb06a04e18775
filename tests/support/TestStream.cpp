/*
 * Keeps the stream in a byte vector with one position, and logs sequential calls so that a test
 * can check them afterwards. Read and Write number themselves from 1, look that number up among
 * the injected results, and otherwise go through ReadAt and WriteAt, moving the position by what
 * those return. The positioned calls touch neither the counters nor the log, and nothing is
 * injected into them.
 */
#include "TestStream.h"

#include <cstring>

TestStream::TestStream(const void* data, size_t size) :
	fData(static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size)
{
}

TestStream TestStream::FromString(const std::string& text)
{
	return TestStream(text.data(), text.size());
}

std::vector<TestStream::Call> TestStream::CallsOf(CallKind kind) const
{
	std::vector<Call> calls;
	for (const Call& call : fCalls) {
		if (call.kind == kind)
			calls.push_back(call);
	}
	return calls;
}

ssize_t TestStream::Read(void* buffer, size_t size)
{
	int n = ++fReads;
	off_t start = fPosition;
	ssize_t result;
	if (auto failure = fReadFailures.find(n); failure != fReadFailures.end()) {
		result = failure->second;
	} else {
		// The smallest limit wins: with 100 bytes asked for, ShortRead at 10 and LimitReads at 4,
		// 4 bytes are read. The log still records 100.
		size_t limit = size;
		if (auto shortRead = fShortReads.find(n); shortRead != fShortReads.end())
			limit = std::min(limit, shortRead->second);
		if (fReadLimit > 0)
			limit = std::min(limit, fReadLimit);
		result = ReadAt(fPosition, buffer, limit);
		if (result > 0)
			fPosition += result;
	}
	fCalls.push_back({kRead, start, size, result});
	return result;
}

ssize_t TestStream::Write(const void* buffer, size_t size)
{
	int n = ++fWrites;
	off_t start = fPosition;
	ssize_t result;
	if (auto failure = fWriteFailures.find(n); failure != fWriteFailures.end()) {
		result = failure->second;
	} else if (fWriteFailFrom > 0 && n >= fWriteFailFrom) {
		result = fWriteFailStatus;
	} else {
		result = WriteAt(fPosition, buffer, size);
		if (result > 0)
			fPosition += result;
	}
	fCalls.push_back({kWrite, start, size, result});
	return result;
}

ssize_t TestStream::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	if (size_t(position) >= fData.size())
		return 0;
	size_t count = std::min(size, fData.size() - size_t(position));
	memcpy(buffer, fData.data() + position, count);
	return ssize_t(count);
}

ssize_t TestStream::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	// A write past the end fills the gap with zeros: 4 bytes at position 10 of 6 bytes of data
	// give 14, with 6 to 9 zero.
	if (size_t(position) + size > fData.size())
		fData.resize(size_t(position) + size);
	if (size > 0)
		memcpy(fData.data() + position, buffer, size);
	return ssize_t(size);
}

off_t TestStream::Seek(off_t position, uint32 seekMode)
{
	off_t base = seekMode == SEEK_CUR ? fPosition : seekMode == SEEK_END ? off_t(fData.size()) : 0;
	// A target before the start returns the error and leaves the position alone; one past the end
	// is accepted.
	off_t result = base + position < 0 ? off_t(B_BAD_VALUE) : base + position;
	if (result >= 0)
		fPosition = result;
	fCalls.push_back({kSeek, position, 0, ssize_t(result)});
	return result;
}

off_t TestStream::Position() const
{
	fCalls.push_back({kPosition, fPosition, 0, ssize_t(fPosition)});
	return fPosition;
}
