// Where the XPM reader and writer get their buffers. Every buffer comes from
// an XpmAllocator, so that tests can make the n-th allocation fail; the add-on
// itself always uses the heap. A failed allocation ends the translation with
// B_NO_MEMORY.
#ifndef XPM_MEMORY_H
#define XPM_MEMORY_H

#include <cstdlib>
#include <cstring>
#include <utility>

#include "Checked.h"
#include "SupportDefs.h"

class XpmAllocator {
public:
	virtual ~XpmAllocator() = default;
	// Null when the memory is not there.
	virtual void* Allocate(size_t size) = 0;
	virtual void Free(void* block) = 0;
};

// malloc and free.
XpmAllocator& HeapXpmAllocator();

// An owned array of trivially copyable T from an allocator. Contents are not
// initialised unless asked.
template<typename T>
class XpmArray {
public:
	explicit XpmArray(XpmAllocator& allocator) :
		fAllocator(&allocator)
	{
	}
	~XpmArray() { Release(); }
	XpmArray(const XpmArray&) = delete;
	XpmArray& operator=(const XpmArray&) = delete;

	// Replaces the contents by count elements, zero-filled when asked.
	[[nodiscard]] bool Allocate(size_t count, bool zeroed = false)
	{
		Release();
		size_t bytes;
		if (!CheckedMul(count, sizeof(T), &bytes))
			return false;
		fData = static_cast<T*>(fAllocator->Allocate(bytes == 0 ? 1 : bytes));
		if (fData == nullptr)
			return false;
		fCount = count;
		if (zeroed)
			memset(fData, 0, bytes);
		return true;
	}

	// Grows to count elements (count >= Count()), keeping the first Count().
	[[nodiscard]] bool Grow(size_t count)
	{
		size_t bytes;
		if (!CheckedMul(count, sizeof(T), &bytes))
			return false;
		T* data = static_cast<T*>(fAllocator->Allocate(bytes == 0 ? 1 : bytes));
		if (data == nullptr)
			return false;
		if (fCount > 0)
			memcpy(data, fData, fCount * sizeof(T));
		if (fData != nullptr)
			fAllocator->Free(fData);
		fData = data;
		fCount = count;
		return true;
	}

	void Swap(XpmArray& other)
	{
		std::swap(fAllocator, other.fAllocator);
		std::swap(fData, other.fData);
		std::swap(fCount, other.fCount);
	}

	void Release()
	{
		if (fData != nullptr)
			fAllocator->Free(fData);
		fData = nullptr;
		fCount = 0;
	}

	T* Data() { return fData; }
	const T* Data() const { return fData; }
	size_t Count() const { return fCount; }
	T& operator[](size_t index) { return fData[index]; }
	const T& operator[](size_t index) const { return fData[index]; }

private:
	XpmAllocator* fAllocator;
	T* fData = nullptr;
	size_t fCount = 0;
};

#endif
