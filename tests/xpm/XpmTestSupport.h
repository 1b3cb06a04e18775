// Builders and helpers for the XPM tests.
#ifndef XPM_TEST_SUPPORT_H
#define XPM_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "DataIO.h"
#include "XpmMemory.h"

// XPM text from its parts: the values line, the colour strings and the rows,
// each written as one quoted string on its own line.
std::string XpmText(const std::string& values, const std::vector<std::string>& colors,
	const std::vector<std::string>& rows);

// A B_RGBA32 bitmap stream of width x height pixels given as 0xAARRGGBB.
std::vector<uint8> BitsStream(int width, int height, const std::vector<uint32>& pixels);

// The pixels of a bitmap stream as 0xAARRGGBB (empty when the stream is not
// a whole bitmap), with its width and height.
struct Pixels {
	int width = 0;
	int height = 0;
	std::vector<uint32> argb;
	bool operator==(const Pixels&) const = default;
};
Pixels DecodeBits(const std::vector<uint8>& stream);
std::string Describe(const Pixels& pixels);  // one line per row, hex

// Everything printed to standard output between construction and Text().
class StdoutCapture {
public:
	StdoutCapture();
	~StdoutCapture();
	std::string Text();

private:
	int fSaved = -1;
	std::string fPath;
	bool fDone = false;
};

// Fails the n-th allocation (counted from 1) and every one after it when
// failAll is set; counts allocations.
class FailingAllocator : public XpmAllocator {
public:
	explicit FailingAllocator(int failAt, bool failAll = false) :
		fFailAt(failAt),
		fFailAll(failAll)
	{
	}
	void* Allocate(size_t size) override;
	void Free(void* block) override;
	int Count() const { return fCount; }
	size_t Largest() const { return fLargest; }

private:
	int fFailAt;
	bool fFailAll;
	int fCount = 0;
	size_t fLargest = 0;
};

// The X11 colour database name -> 0xRRGGBB, as libXpm would resolve it.
bool LookUpX11Color(const std::string& name, uint32* rgb);

#endif
