/*
 * Shifts each read by fOffset and clips it to fSize before passing it to the source. The source is
 * borrowed, neither copied nor deleted here, so it must outlive the slice. Reads take an explicit
 * position and leave fPosition alone.
 */
#include "StreamSlice.h"

StreamSlice::StreamSlice(BPositionIO* source, off_t offset, off_t size) :
	fSource(source),
	fOffset(offset),
	fSize(size)
{
}

ssize_t StreamSlice::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	if (position >= fSize)
		return 0;
	// With fSize 100, a read of 20 bytes at 90 is cut to 10.
	if (uint64(size) > uint64(fSize - position))
		size = size_t(fSize - position);
	ssize_t got = fSource->ReadAt(fOffset + position, buffer, size);
	if (got < 0 && fReadError == B_OK)
		fReadError = status_t(got);
	return got;
}

ssize_t StreamSlice::WriteAt(off_t, const void*, size_t)
{
	return B_NOT_ALLOWED;
}

off_t StreamSlice::Seek(off_t position, uint32 seekMode)
{
	off_t base = 0;
	switch (seekMode) {
		case SEEK_SET: base = 0; break;
		case SEEK_CUR: base = fPosition; break;
		case SEEK_END: base = fSize; break;
		default: return B_BAD_VALUE;
	}
	if (base + position < 0)
		return B_BAD_VALUE;
	// A position past the end is accepted; a ReadAt there returns 0.
	fPosition = base + position;
	return fPosition;
}

off_t StreamSlice::Position() const
{
	return fPosition;
}

status_t StreamSlice::SetSize(off_t)
{
	return B_NOT_ALLOWED;
}

status_t StreamSlice::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	*size = fSize;
	return B_OK;
}
