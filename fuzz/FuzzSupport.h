// Shared pieces of the fuzz targets.
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include "DataIO.h"

// An output stream that counts what is written and keeps none of it, so a
// huge but legal output does not fill memory. Seeks and reads are served as
// for an empty, growing file.
class CountingIO : public BPositionIO {
public:
	ssize_t ReadAt(off_t, void*, size_t) override { return 0; }
	ssize_t WriteAt(off_t position, const void*, size_t size) override
	{
		if (off_t(position + size) > fSize)
			fSize = off_t(position + size);
		return ssize_t(size);
	}
	off_t Seek(off_t position, uint32 mode) override
	{
		off_t base = mode == SEEK_CUR ? fPosition : mode == SEEK_END ? fSize : 0;
		if (base + position < 0)
			return B_BAD_VALUE;
		return fPosition = base + position;
	}
	off_t Position() const override { return fPosition; }

private:
	off_t fPosition = 0;
	off_t fSize = 0;
};

#endif
