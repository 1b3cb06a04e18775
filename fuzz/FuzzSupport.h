// Shared pieces of the fuzz targets.
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include <cstdlib>
#include <initializer_list>

#include "DataIO.h"
#include "TranslatorAddOn.h"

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

// Identify with each output type; a status is B_OK or negative.
inline void IdentifyAll(const uint8* data, size_t size, std::initializer_list<uint32> outTypes)
{
	for (uint32 outType : outTypes) {
		BMemoryIO source(static_cast<const void*>(data), size);
		translator_info info{};
		if (Identify(&source, nullptr, nullptr, &info, outType) > 0)
			abort();
	}
}

// One Translate call from inType to outType into a CountingIO.
inline void TranslateOnce(const uint8* data, size_t size, uint32 inType, uint32 outType,
	BMessage* settings)
{
	BMemoryIO source(static_cast<const void*>(data), size);
	CountingIO destination;
	translator_info info{};
	info.type = inType;
	if (Translate(&source, &info, settings, outType, &destination) > 0)
		abort();
}

#endif
