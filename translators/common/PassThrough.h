// The pass-through copy that serves a request whose output type equals its
// input type.
#ifndef PASS_THROUGH_H
#define PASS_THROUGH_H

#include <cstddef>

#include "DataIO.h"

// Obtains the 64 KiB working buffer; returning null selects the 1 KiB stack
// buffer. Tests pass an allocator that fails.
struct CopyBufferAllocator {
	void* (*allocate)(size_t size);
	void (*release)(void* buffer);
};

extern const CopyBufferAllocator kHeapCopyBufferAllocator;

// Copies inSource from its current position to outDestination in chunks: each
// chunk is one Read and one Write of exactly the bytes read (also 0); the copy
// ends after the first short read. A negative Read or Write result ends it
// with that status; what was written stays written. A short write is not
// noticed.
status_t CopyStream(BPositionIO* inSource, BPositionIO* outDestination,
	const CopyBufferAllocator& allocator = kHeapCopyBufferAllocator);

#endif
