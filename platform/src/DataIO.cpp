/*
 * Builds byte streams on top of positioned access. BPositionIO derives its sequential Read, Write
 * and GetSize from Position, ReadAt, WriteAt and Seek, which BMallocIO and BMemoryIO both supply.
 * The two memory streams share the helpers for seeking and reading, and differ in storage:
 * BMallocIO grows a heap block it owns, BMemoryIO works in a block of fixed size passed in by the
 * caller.
 */
#include "DataIO.h"

#include <cstdlib>
#include <cstring>
#include <limits>

BDataIO::~BDataIO() = default;

namespace {

// Seek of the memory streams: from the start, the current position or the
// end; a position before the start is refused and the stream stays put.
off_t SeekInMemory(off_t* current, off_t length, off_t position, uint32 seekMode)
{
	off_t base = 0;
	switch (seekMode) {
		case SEEK_SET: base = 0; break;
		case SEEK_CUR: base = *current; break;
		case SEEK_END: base = length; break;
		default: return B_BAD_VALUE;
	}
	// There is no upper limit: with length 10, SEEK_END and -4 gives 6, while SEEK_END and 5 gives
	// 15, where reads return 0.
	if (base + position < 0)
		return B_BAD_VALUE;
	*current = base + position;
	return *current;
}

// ReadAt of the memory streams: up to size bytes of the length bytes at
// data, 0 at or past the end.
ssize_t ReadFromMemory(const char* data, size_t length, off_t position, void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	if (size_t(position) >= length)
		return 0;
	// The checks above keep this unsigned subtraction from wrapping. Length 10, position 7 and
	// size 8 copy 3 bytes.
	size_t count = length - size_t(position);
	if (count > size)
		count = size;
	memcpy(buffer, data + position, count);
	return ssize_t(count);
}

}  // namespace

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t result = ReadAt(position, buffer, size);
	// Advances by the bytes actually moved, so an error or an empty read leaves the position
	// alone.
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t result = WriteAt(position, buffer, size);
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}

status_t BPositionIO::SetSize(off_t)
{
	return B_ERROR;
}

status_t BPositionIO::GetSize(off_t* size) const
{
	// The generic answer: seek to the end and back.
	auto* self = const_cast<BPositionIO*>(this);
	off_t current = Position();
	off_t end = self->Seek(0, SEEK_END);
	// The old position is restored before the error check, so a failed seek to the end returns
	// through the same path and leaves *size unset.
	self->Seek(current, SEEK_SET);
	if (end < 0)
		return status_t(end);
	*size = end;
	return B_OK;
}

// #pragma mark - BMallocIO

BMallocIO::BMallocIO() = default;

BMallocIO::~BMallocIO()
{
	free(fData);
}

status_t BMallocIO::_Reserve(size_t capacity)
{
	if (capacity <= fCapacity)
		return B_OK;
	size_t newCapacity = fCapacity < 256 ? 256 : fCapacity;
	// Doubling keeps repeated small writes cheap: from an empty stream, a request for 1000 goes
	// 256, 512, 1024. The check stops the doubling before it can overflow.
	while (newCapacity < capacity) {
		if (newCapacity > std::numeric_limits<size_t>::max() / 2)
			return B_NO_MEMORY;
		newCapacity *= 2;
	}
	// The result goes into a local first because a failed realloc leaves the old block valid, and
	// fData must still point to it.
	char* data = static_cast<char*>(realloc(fData, newCapacity));
	if (data == nullptr)
		return B_NO_MEMORY;
	fData = data;
	fCapacity = newCapacity;
	return B_OK;
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return ReadFromMemory(fData, fLength, position, buffer, size);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	if (size == 0)
		return 0;
	// Without this, position plus size could wrap to a small end and the copy would run past the
	// block.
	if (size > std::numeric_limits<size_t>::max() - size_t(position))
		return B_NO_MEMORY;
	size_t end = size_t(position) + size;
	if (status_t status = _Reserve(end); status != B_OK)
		return status;
	// Fills the gap left by a write past the end, as realloc does not clear memory. Length 4 and a
	// 2-byte write at 10 zero bytes 4 to 9 and make the length 12.
	if (size_t(position) > fLength)
		memset(fData + fLength, 0, size_t(position) - fLength);
	memcpy(fData + position, buffer, size);
	if (end > fLength)
		fLength = end;
	return ssize_t(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
	return SeekInMemory(&fPosition, off_t(fLength), position, seekMode);
}

off_t BMallocIO::Position() const
{
	return fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	if (status_t status = _Reserve(size_t(size)); status != B_OK)
		return status;
	if (size_t(size) > fLength)
		memset(fData + fLength, 0, size_t(size) - fLength);
	// Shrinking only lowers the length; the capacity stays for later writes.
	fLength = size_t(size);
	return B_OK;
}

// #pragma mark - BMemoryIO

BMemoryIO::BMemoryIO(void* data, size_t length) :
	fData(static_cast<char*>(data)),
	fLength(length),
	fBufferSize(length),
	fReadOnly(false)
{
}

// The const is cast away just to share one field with the writable case; fReadOnly makes WriteAt
// and SetSize refuse before they change anything.
BMemoryIO::BMemoryIO(const void* data, size_t length) :
	fData(const_cast<char*>(static_cast<const char*>(data))),
	fLength(length),
	fBufferSize(length),
	fReadOnly(true)
{
}

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return ReadFromMemory(fData, fLength, position, buffer, size);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (position < 0)
		return B_BAD_VALUE;
	if (size_t(position) >= fBufferSize)
		return size == 0 ? 0 : B_DEVICE_FULL;
	// A write that does not fit is cut short: buffer size 10, position 8 and size 5 store 2 bytes
	// and return 2.
	size_t count = fBufferSize - size_t(position);
	if (count > size)
		count = size;
	memcpy(fData + position, buffer, count);
	if (size_t(position) + count > fLength)
		fLength = size_t(position) + count;
	return ssize_t(count);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	return SeekInMemory(&fPosition, off_t(fLength), position, seekMode);
}

off_t BMemoryIO::Position() const
{
	return fPosition;
}

status_t BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (size < 0 || size_t(size) > fBufferSize)
		return B_BAD_VALUE;
	fLength = size_t(size);
	return B_OK;
}
