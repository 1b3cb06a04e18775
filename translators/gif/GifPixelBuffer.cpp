#include "GifPixelBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace {

constexpr uint32 kLargeBuffer = 8 << 20;
constexpr uintptr_t kLargePage = 2 << 20;

// Painting a large buffer from end to end takes a page fault per small page;
// large pages, where the system offers them, take one per 2 MiB. A hint
// only: nothing depends on it.
void AskForLargePages(uint8* buffer, uint32 size)
{
	uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
	uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
	uintptr_t last = (start + size) & ~(kLargePage - 1);
	if (last > first)
		madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void GifPixelBuffer::FreeDeleter::operator()(uint8* buffer) const
{
	free(buffer);
}

bool GifPixelBuffer::Obtain(uint32 size)
{
	fTried = true;
	// calloc hands out fresh zero pages for a large size without touching
	// them; 0 bytes still gives a buffer.
	fBuffer.reset(static_cast<uint8*>(calloc(size > 0 ? size : 1, 1)));
	if (fBuffer != nullptr && size >= kLargeBuffer)
		AskForLargePages(fBuffer.get(), size);
	return fBuffer != nullptr;
}
