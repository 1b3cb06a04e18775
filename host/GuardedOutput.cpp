/*
 * Wraps a target stream and forwards each call to it, with a check before a write and bookkeeping
 * after it. Write and WriteAt ask _Allows first and pass the target's result through _Note, while
 * SetSize compares the new size with the limit itself. Writes made around this stream are merged
 * into the same state by WroteDirectly.
 */
#include "GuardedOutput.h"

GuardedOutput::GuardedOutput(BPositionIO* target, int64 limit) :
	fTarget(target),
	fLimit(limit)
{
}

bool GuardedOutput::_Allows(off_t position, size_t size)
{
	if (fLimit <= 0 || position < 0)
		return true;
	// The size test comes first so that the subtraction cannot go below zero. With a limit of 100
	// and position 90, 10 bytes pass (90 > 90 is false) and 11 are refused (90 > 89).
	if (size > uint64(fLimit) || int64(position) > fLimit - int64(size)) {
		fLimitReached = true;
		return false;
	}
	return true;
}

ssize_t GuardedOutput::_Note(off_t position, ssize_t written)
{
	if (written < 0) {
		if (fWriteError == B_OK)
			fWriteError = status_t(written);
	} else if (int64 end = int64(position) + written; position >= 0 && end > fReach) {
		fReach = end;
	}
	return written;
}

ssize_t GuardedOutput::Read(void* buffer, size_t size)
{
	return fTarget->Read(buffer, size);
}

ssize_t GuardedOutput::Write(const void* buffer, size_t size)
{
	// Taken before the write, which moves the position on: _Note adds the written count to the
	// start.
	off_t position = fTarget->Position();
	if (!_Allows(position, size))
		return B_LIMIT_REACHED;
	return _Note(position, fTarget->Write(buffer, size));
}

ssize_t GuardedOutput::ReadAt(off_t position, void* buffer, size_t size)
{
	return fTarget->ReadAt(position, buffer, size);
}

ssize_t GuardedOutput::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (!_Allows(position, size))
		return B_LIMIT_REACHED;
	return _Note(position, fTarget->WriteAt(position, buffer, size));
}

off_t GuardedOutput::Seek(off_t position, uint32 seekMode)
{
	return fTarget->Seek(position, seekMode);
}

off_t GuardedOutput::Position() const
{
	return fTarget->Position();
}

status_t GuardedOutput::SetSize(off_t size)
{
	if (fLimit > 0 && int64(size) > fLimit) {
		fLimitReached = true;
		return B_LIMIT_REACHED;
	}
	return fTarget->SetSize(size);
}

status_t GuardedOutput::GetSize(off_t* size) const
{
	return fTarget->GetSize(size);
}

BFile* GuardedOutput::DirectFile()
{
	return fLimit <= 0 ? dynamic_cast<BFile*>(fTarget) : nullptr;
}

void GuardedOutput::WroteDirectly(int64 reach, status_t writeError)
{
	if (reach > fReach)
		fReach = reach;
	if (fWriteError == B_OK)
		fWriteError = writeError;
}
