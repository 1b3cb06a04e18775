// A zeroed pixel buffer for a decoded picture: the bitmap decoder's canvas,
// the animated writer's frame.
//
// A large buffer's fresh pages cost a fault each on first touch, and the
// system zeroes each page then. Huge pages (MADV_HUGEPAGE) take one fault per
// 2 MiB, but left to be faulted by the painting they made decoding slower
// and uneven where the system zeroes a fresh huge page on first touch (an
// 8192 x 8192 picture: 1.4 to 2.2 x giflib's time, single runs twice apart).
// So a large buffer asks for huge pages and has the kernel fault them in
// (MADV_POPULATE_WRITE) a large page or two ahead of the rows being painted,
// in the order of decoding: each page is zeroed just before it is painted,
// while it is in the cache (measured: within 1.05 x giflib, runs within 5 %;
// bench/bench-gif-pages.sh). Painters announce how far they are about to
// write with Reach. Without MADV_POPULATE_WRITE (before Linux 5.14) the
// pages come as they are painted, without the hint.
#ifndef GIF_PIXEL_BUFFER_H
#define GIF_PIXEL_BUFFER_H

#include <memory>

#include "SupportDefs.h"

// How the pages of a large buffer are had: small pages as painted, the huge
// page hint alone, small pages populated ahead, and huge pages populated
// ahead (the default). For the benchmark, which compares them.
enum class GifPagePolicy { kPlainPages, kHugePageHint, kPopulateAhead, kHugePagesAhead };
void SetGifPagePolicy(GifPagePolicy policy);

class GifPixelBuffer {
public:
	// Obtains size bytes, every one 0 (unpainted pixels are transparent
	// black). False when the memory cannot be had. The pages of a large
	// buffer are not touched until they are reached.
	bool Obtain(uint32 size);

	bool Tried() const { return fTried; }
	uint8* Bits() const { return fBuffer.get(); }

	// The bytes before end are about to be painted. Cheap when they are
	// already reached.
	void Reach(size_t end)
	{
		if (end > fReached)
			_ReachMore(end);
	}

private:
	struct FreeDeleter {
		void operator()(uint8* buffer) const;
	};

	void _ReachMore(size_t end);

	std::unique_ptr<uint8, FreeDeleter> fBuffer;
	size_t fSize = 0;
	// Bytes from the buffer's start whose pages are faulted in (the whole
	// buffer for a small one or where nothing is populated ahead).
	size_t fReached = 0;
	bool fTried = false;
	// Huge pages asked for and their batches timed (see _ReachMore).
	bool fWatching = false;
};

#endif
