#include "GifPixelBuffer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace {

constexpr uint32 kLargeBuffer = 8 << 20;
constexpr uintptr_t kLargePage = 2 << 20;
constexpr uintptr_t kSmallPage = 4096;
// How far ahead of the rows being painted the pages are faulted in, and the
// least done at a time: one large page, which stays in the cache until the
// rows reach it.
constexpr size_t kPopulateBatch = 2 << 20;

// Small pages populate a large page's worth in about this time here (512
// faults handled in the kernel, the zeroing included); a huge page that
// takes longer is not worth its wait.
constexpr std::chrono::duration<double> kSlowLargePage = std::chrono::microseconds(800);

std::atomic<GifPagePolicy> sPolicy{GifPagePolicy::kHugePagesAhead};
// Cleared when the system does not know MADV_POPULATE_WRITE (before Linux
// 5.14): the pages are then faulted as they are painted.
std::atomic<bool> sPopulateWorks{true};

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

void SetGifPagePolicy(GifPagePolicy policy)
{
	sPolicy.store(policy, std::memory_order_relaxed);
}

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
	fSize = size;
	fReached = size;
	if (fBuffer == nullptr || size < kLargeBuffer)
		return fBuffer != nullptr;
	switch (sPolicy.load(std::memory_order_relaxed)) {
		case GifPagePolicy::kPlainPages: break;
		case GifPagePolicy::kHugePageHint: AskForLargePages(fBuffer.get(), size); break;
		case GifPagePolicy::kPopulateAhead:
			if (sPopulateWorks.load(std::memory_order_relaxed))
				fReached = 0;
			break;
		case GifPagePolicy::kHugePagesAhead:
			if (sPopulateWorks.load(std::memory_order_relaxed)) {
				AskForLargePages(fBuffer.get(), size);
				fWatching = true;
				fReached = 0;
			}
			break;
	}
	return true;
}

void GifPixelBuffer::_ReachMore(size_t end)
{
	// From the page of fReached to a page boundary a batch past end.
	uintptr_t base = reinterpret_cast<uintptr_t>(fBuffer.get());
	uintptr_t from = (base + fReached) & ~(kSmallPage - 1);
	size_t target = std::min(fSize, std::max(end, fReached + kPopulateBatch) + kPopulateBatch);
	uintptr_t to = std::min((base + target + kSmallPage - 1) & ~(kSmallPage - 1),
		(base + fSize + kSmallPage - 1) & ~(kSmallPage - 1));
	fReached = target;
	if (to <= from)
		return;
	auto start = std::chrono::steady_clock::now();
	int result = madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
	if (fWatching && result == 0) {
		// A batch of huge pages that came slower than small pages would (the
		// system compacting memory to find them): the rest of the buffer
		// takes small pages.
		auto spent = std::chrono::steady_clock::now() - start;
		if (spent > kSlowLargePage * double(to - from) / double(kLargePage)) {
			uintptr_t end = (base + fSize + kSmallPage - 1) & ~(kSmallPage - 1);
			if (end > to)
				madvise(reinterpret_cast<void*>(to), end - to, MADV_NOHUGEPAGE);
			fWatching = false;
		}
	}
	if (result != 0) {
		// Not known here, or no memory now: the pages come as they are
		// painted, as without populating.
		if (errno == EINVAL)
			sPopulateWorks.store(false, std::memory_order_relaxed);
		fReached = fSize;
	}
}
