// libimagequant's OpenMP threads held to the host's thread budget
// (B_TRANSLATOR_EXT_THREADS) for one call.
//
// OpenMP's thread count is a setting of each calling thread, read as each
// parallel part starts: set before the library is called and put back after,
// it holds every part of that call and no other (a convert worker setting it
// changes nothing for the others). With 1 the parts run in the calling thread
// and OpenMP starts no thread at all.
#ifndef IMAGE_QUANT_THREADS_H
#define IMAGE_QUANT_THREADS_H

#include "ImageQuantLibrary.h"
#include "SupportDefs.h"

// More threads than this make a Best encode no quicker: the parts of
// libimagequant that run in parallel are then short beside those that do
// not (a 1 Mpx photo: 0.47 s on one thread, 0.27 s on eight, 0.31 s on 15).
constexpr int32 kMostUsefulBestThreads = 8;

class ImageQuantThreads {
public:
	// budget: the host's (at least 1), 0 when it gave none (the library then
	// chooses).
	ImageQuantThreads(const ImageQuantLibrary& library, int32 budget);
	~ImageQuantThreads();
	ImageQuantThreads(const ImageQuantThreads&) = delete;
	ImageQuantThreads& operator=(const ImageQuantThreads&) = delete;

	// The threads the call may run, the calling one included (0: the
	// library's own choice).
	static int32 ThreadsFor(int32 budget);

private:
	const ImageQuantLibrary& fLibrary;
	int fPrevious = 0;  // 0: nothing was changed
};

#endif
