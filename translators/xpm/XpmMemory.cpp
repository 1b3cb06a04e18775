#include "XpmMemory.h"

namespace {

class HeapAllocator : public XpmAllocator {
public:
	void* Allocate(size_t size) override { return malloc(size); }
	void Free(void* block) override { free(block); }
};

}  // namespace

XpmAllocator& HeapXpmAllocator()
{
	// Stateless, so one shared instance serves every thread.
	static HeapAllocator allocator;
	return allocator;
}
