#include "GifSizeTarget.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "GifLossyEncoder.h"
#include "TranslatorExtensions.h"

namespace {

constexpr int32 kFewestColors = 2;
constexpr int32 kMostColors = 256;

// A trial's bytes in memory, held to the target: a write past it is
// refused (the writer then stops, as on a full disk) and the trial counts
// as too large. The memory a trial takes, and its time once it is too
// large, are the target's and no more.
class TargetIO : public BMallocIO {
public:
	explicit TargetIO(off_t target) :
		fTarget(target)
	{
	}

	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
	{
		if (position < 0 || position + off_t(size) > fTarget) {
			fOver = true;
			return B_DEVICE_FULL;
		}
		return BMallocIO::WriteAt(position, buffer, size);
	}

	bool Over() const { return fOver; }

private:
	off_t fTarget;
	bool fOver = false;
};

// One written trial: its settings and bytes.
struct Trial {
	GifExtraSettings settings;
	std::unique_ptr<TargetIO> bytes;
	off_t size = 0;
};

bool Wanted(const BMessage* ioExtension, const char* request)
{
	bool wanted = false;
	return ioExtension != nullptr && ioExtension->FindBool(request, &wanted) == B_OK && wanted;
}

// "lossy 60, the palette's colours, 48213 bytes": below 256, the colours
// are the search's (libimagequant's table of that many).
std::string Chosen(const GifExtraSettings& settings, off_t size)
{
	const std::string colours = settings.colors < kMostColors
		? std::to_string(settings.colors) + " colours"
		: std::string("the palette's colours");
	return "lossy " + std::to_string(settings.lossy) + ", " + colours + ", "
		+ std::to_string(static_cast<long long>(size)) + " bytes";
}

}  // namespace

status_t WriteWithinSize(BPositionIO* source, BPositionIO* destination, BMessage* ioExtension,
	const GifExtraSettings& extra, const GifTrialWriter& write)
{
	const off_t start = source->Position();
	const off_t target = extra.maxSize;
	Trial best;  // the best that fits so far (no bytes: none yet)
	int32 writes = 0;
	// Writes one trial; B_OK also when it does not fit. *fits tells.
	auto attempt = [&](GifExtraSettings settings, bool* fits) -> status_t {
		*fits = false;
		if (writes++ > 0 && source->Seek(start, SEEK_SET) != start)
			return B_NOT_ALLOWED;
		std::unique_ptr<TargetIO> bytes(new (std::nothrow) TargetIO(target));
		if (!bytes)
			return B_NO_MEMORY;
		status_t status = write(bytes.get(), settings);
		if (bytes->Over())
			return B_OK;
		if (status != B_OK)
			return status;
		*fits = true;
		const off_t size = off_t(bytes->BufferLength());
		best = Trial{settings, std::move(bytes), size};
		return B_OK;
	};

	bool fits = false;
	GifExtraSettings trial = extra;
	if (status_t status = attempt(trial, &fits); status != B_OK)
		return status;
	if (!fits && extra.lossy < kMaxLossy) {
		// The least lossy level that fits, between the call's (too large)
		// and 200.
		trial.lossy = kMaxLossy;
		if (status_t status = attempt(trial, &fits); status != B_OK)
			return status;
		int32 low = extra.lossy;  // too large
		int32 high = kMaxLossy;  // fits when fits
		while (fits && high - low > 1) {
			trial.lossy = low + (high - low) / 2;
			bool middle = false;
			if (status_t status = attempt(trial, &middle); status != B_OK)
				return status;
			(middle ? high : low) = trial.lossy;
		}
	}
	if (!best.bytes) {
		// The most colours that fit at lossy 200.
		trial.lossy = kMaxLossy;
		int32 low = kFewestColors - 1;  // fits when best has bytes
		int32 high = kMostColors;  // too large
		trial.colors = kFewestColors;
		if (status_t status = attempt(trial, &fits); status != B_OK)
			return status;
		if (fits) {
			low = kFewestColors;
			while (high - low > 1) {
				trial.colors = low + (high - low) / 2;
				bool middle = false;
				if (status_t status = attempt(trial, &middle); status != B_OK)
					return status;
				(middle ? low : high) = trial.colors;
			}
		}
	}
	if (!best.bytes) {
		if (Wanted(ioExtension, B_TRANSLATOR_EXT_PROBLEM_WANTED)) {
			char text[200];
			snprintf(text, sizeof(text),
				"max-size %lld cannot be met: even lossy %d with %d colours is larger",
				static_cast<long long>(target), int(kMaxLossy), int(kFewestColors));
			ioExtension->RemoveName(B_TRANSLATOR_EXT_PROBLEM);
			ioExtension->AddString(B_TRANSLATOR_EXT_PROBLEM, text);
		}
		return B_ERROR;
	}
	if (Wanted(ioExtension, B_TRANSLATOR_EXT_WARNINGS_WANTED)) {
		std::string note = "max-size " + std::to_string(target) + ": "
			+ Chosen(best.settings, best.size) + " (" + std::to_string(writes) + " tried)";
		ioExtension->AddString(B_TRANSLATOR_EXT_NOTE, note.c_str());
	}
	ssize_t written = destination->Write(best.bytes->Buffer(), size_t(best.size));
	if (written < 0)
		return status_t(written);
	return written == ssize_t(best.size) ? B_OK : B_DEVICE_FULL;
}
