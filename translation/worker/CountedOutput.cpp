/*
 * Forwards each stream call to the BFile, which alone holds the position; both write calls also
 * pass their result through Note.
 */
#include "CountedOutput.h"

CountedOutput::CountedOutput(BFile* file) :
	fFile(file)
{
}

// Returns written unchanged. With a reach of 80, 10 bytes written at 90 raise it to 100, while 10
// at 20 leave it.
ssize_t CountedOutput::Note(off_t position, ssize_t written)
{
	if (written < 0) {
		// A later failure or success does not replace the first error.
		if (fWriteError == B_OK)
			fWriteError = status_t(written);
	} else if (int64 end = int64(position) + written; position >= 0 && end > fReach) {
		fReach = end;
	}
	return written;
}

ssize_t CountedOutput::Read(void* buffer, size_t size)
{
	return fFile->Read(buffer, size);
}

ssize_t CountedOutput::Write(const void* buffer, size_t size)
{
	// Taken first, since the write itself moves the position on.
	off_t position = fFile->Position();
	return Note(position, fFile->Write(buffer, size));
}

ssize_t CountedOutput::ReadAt(off_t position, void* buffer, size_t size)
{
	return fFile->ReadAt(position, buffer, size);
}

ssize_t CountedOutput::WriteAt(off_t position, const void* buffer, size_t size)
{
	return Note(position, fFile->WriteAt(position, buffer, size));
}

off_t CountedOutput::Seek(off_t position, uint32 seekMode)
{
	return fFile->Seek(position, seekMode);
}

off_t CountedOutput::Position() const
{
	return fFile->Position();
}

status_t CountedOutput::SetSize(off_t size)
{
	// Shrinking the file does not lower fReach.
	return fFile->SetSize(size);
}

status_t CountedOutput::GetSize(off_t* size) const
{
	return fFile->GetSize(size);
}
