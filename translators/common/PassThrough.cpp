/*
 * Moves a stream across unchanged through one loop that works the same with either buffer, the
 * allocator's or the array on the stack, so a failed allocation costs only more and smaller calls.
 */
#include "PassThrough.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr size_t kHeapChunk = 65536;
constexpr size_t kStackChunk = 1024;

void* HeapAllocate(size_t size)
{
	return malloc(size);
}

void HeapRelease(void* buffer)
{
	free(buffer);
}

}  // namespace

const CopyBufferAllocator kHeapCopyBufferAllocator = {HeapAllocate, HeapRelease};

status_t CopyStream(BPositionIO* inSource, BPositionIO* outDestination,
	const CopyBufferAllocator& allocator)
{
	char stackBuffer[kStackChunk];
	// The heap buffer goes back to its allocator however the copy ends.
	auto release = [&allocator](void* buffer) {
		if (buffer != nullptr)
			allocator.release(buffer);
	};
	std::unique_ptr<void, decltype(release)> heapHolder(allocator.allocate(kHeapChunk), release);
	void* heapBuffer = heapHolder.get();
	char* buffer = heapBuffer != nullptr ? static_cast<char*>(heapBuffer) : stackBuffer;
	size_t chunk = heapBuffer != nullptr ? kHeapChunk : kStackChunk;

	status_t status = B_OK;
	for (;;) {
		ssize_t bytesRead = inSource->Read(buffer, chunk);
		if (bytesRead < 0) {
			status = status_t(bytesRead);
			break;
		}
		// A short read is taken as the end of the source. One of exactly 65536 bytes fills the
		// first heap chunk, so a second pass follows that reads 0 and writes 0 bytes.
		bool last = size_t(bytesRead) < chunk;
		ssize_t written = outDestination->Write(buffer, size_t(bytesRead));
		if (written < 0) {
			status = status_t(written);
			break;
		}
		if (last)
			break;
	}

	return status;
}
