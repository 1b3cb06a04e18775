/*
 * Sets the calling thread's OpenMP thread count for one scope, then restores it.
 */
#include "ImageQuantThreads.h"

#include <algorithm>

int32 ImageQuantThreads::ThreadsFor(int32 budget)
{
	if (budget <= 0)
		return 0;
	// A budget of 15 gives 8; 3 stays 3.
	return std::min(budget, kMostUsefulBestThreads);
}

ImageQuantThreads::ImageQuantThreads(const ImageQuantLibrary& library, int32 budget) :
	fLibrary(library)
{
	int32 threads = ThreadsFor(budget);
	if (threads == 0 || fLibrary.getMaxThreads == nullptr || fLibrary.setNumThreads == nullptr)
		return;
	fPrevious = fLibrary.getMaxThreads();
	fLibrary.setNumThreads(int(threads));
}

ImageQuantThreads::~ImageQuantThreads()
{
	// Still 0 when the constructor returned early, where setNumThreads may be null.
	if (fPrevious > 0)
		fLibrary.setNumThreads(fPrevious);
}
