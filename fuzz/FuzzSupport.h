// Shared pieces of the fuzz targets: the streams they write into, the calls
// they make and the way a broken invariant is reported.
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "DataIO.h"
#include "FuzzCheck.h"
#include "Message.h"
#include "TranslationLimits.h"
#include "TranslatorAddOn.h"
#include "TranslatorExtensions.h"

// The limits every target hands the add-ons: a frame or canvas of at most
// 2^22 pixels (16 MiB of bitmap), at most 1,000 frames. With them the
// add-ons must stay within the small allocation limit fuzz/run.sh sets.
constexpr int64 kFuzzMaxPixels = int64(1) << 22;
constexpr int64 kFuzzMaxFrames = 1000;

inline void AddFuzzLimits(BMessage* settings)
{
	settings->AddInt64(B_TRANSLATION_MAX_PIXELS, kFuzzMaxPixels);
	settings->AddInt64(B_TRANSLATION_MAX_FRAMES, kFuzzMaxFrames);
}

// An output stream that keeps the first kKept bytes written and counts the
// rest, so a huge but legal output neither fills memory nor goes unchecked
// where it is small. Seeks and reads are served as for a growing file.
class CaptureIO : public BPositionIO {
public:
	static constexpr size_t kKept = size_t(16) << 20;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override
	{
		if (position < 0 || uint64(position) >= fBytes.size())
			return 0;
		size_t count = std::min(size, fBytes.size() - size_t(position));
		memcpy(buffer, fBytes.data() + position, count);
		return ssize_t(count);
	}

	ssize_t WriteAt(off_t position, const void* data, size_t size) override
	{
		if (position < 0)
			return B_BAD_VALUE;
		uint64 end = uint64(position) + size;
		if (end > fSize)
			fSize = end;
		if (end > kKept) {
			fOverflowed = true;
		} else if (size > 0) {
			if (end > fBytes.size())
				fBytes.resize(size_t(end));
			memcpy(fBytes.data() + position, data, size);
		}
		return ssize_t(size);
	}

	off_t Seek(off_t position, uint32 mode) override
	{
		off_t base = mode == SEEK_CUR ? fPosition : mode == SEEK_END ? off_t(fSize) : 0;
		if (base + position < 0)
			return B_BAD_VALUE;
		return fPosition = base + position;
	}
	off_t Position() const override { return fPosition; }

	// Everything written, when all of it was kept.
	bool Whole() const { return !fOverflowed; }
	const std::vector<uint8>& Bytes() const { return fBytes; }
	uint64 Size() const { return fSize; }

private:
	std::vector<uint8> fBytes;
	uint64 fSize = 0;
	off_t fPosition = 0;
	bool fOverflowed = false;
};

// Identify with each output type; a status is B_OK or negative.
inline void IdentifyAll(const uint8* data, size_t size, std::initializer_list<uint32> outTypes)
{
	for (uint32 outType : outTypes) {
		BMemoryIO source(static_cast<const void*>(data), size);
		translator_info info{};
		FuzzCheck(Identify(&source, nullptr, nullptr, &info, outType) <= 0,
			"Identify returned a positive status");
	}
}

// Identify asked for its details (under the fuzzing limits, into details):
// B_OK only where the data is identified as type.
inline status_t IdentifyAsWithDetails(const uint8* data, size_t size, uint32 type,
	BMessage* details)
{
	details->AddBool(B_TRANSLATOR_EXT_DETAILS, true);
	AddFuzzLimits(details);
	BMemoryIO source(static_cast<const void*>(data), size);
	translator_info info{};
	status_t identified = Identify(&source, nullptr, details, &info, 0);
	FuzzCheck(identified <= 0, "Identify returned a positive status");
	return identified == B_OK && info.type != type ? B_NO_TRANSLATOR : identified;
}

// One Translate call from inType to outType into output.
inline status_t TranslateOnce(const uint8* data, size_t size, uint32 inType, uint32 outType,
	BMessage* settings, CaptureIO* output)
{
	BMemoryIO source(static_cast<const void*>(data), size);
	translator_info info{};
	info.type = inType;
	status_t status = Translate(&source, &info, settings, outType, output);
	FuzzCheck(status <= 0, "Translate returned a positive status");
	return status;
}

#endif
