// One XPM image while it is written, pixels to XPM 3 text. An object lives
// on the stack of one translation.
//
// The constructor starts an empty colour list; AddPixels collects the
// distinct pixel values of every row, FinishColors sorts them and chooses the
// code width (ComputeCharsPerPixel), then FormatColor writes the colour lines
// and FormatRow the pixel rows.
#ifndef XPM_IMAGE_WRITER_H
#define XPM_IMAGE_WRITER_H

#include "GraphicsDefs.h"
#include "XpmMemory.h"
#include "XpmValueTable.h"

class XPMImageWriter {
public:
	// Pixels with alpha below threshold (as unsigned numbers) are
	// transparent.
	XPMImageWriter(int32 threshold, int32 width, int32 height, XpmAllocator& allocator);
	XPMImageWriter(const XPMImageWriter&) = delete;
	XPMImageWriter& operator=(const XPMImageWriter&) = delete;

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	// After FinishColors: the number of distinct pixel values and the code
	// width.
	int32 ColorCount() const { return fColorCount; }
	int32 CharsPerPixel() const { return fCharsPerPixel; }

	// Collects count pixels (bytes blue, green, red, alpha) of a row.
	// Returns false when memory runs out.
	[[nodiscard]] bool AddPixels(const uint8* pixels, size_t count);
	// Sorts the collected values, sets the colour count and the code width
	// and makes the codes. Returns false when memory runs out.
	[[nodiscard]] bool FinishColors();
	// Colour line i, from its second character on (the first is the quote
	// before the code); returns its length including that first character.
	size_t FormatColor(size_t i, char* line) const;
	// The codes of count pixels of a row, CharsPerPixel() characters each;
	// out must have 8 bytes of room beyond them.
	void FormatRow(const uint8* pixels, size_t count, char* out) const;

private:
	void ComputeCharsPerPixel();

	int32 fColorCount = 0;
	int32 fWidth = 0;
	int32 fHeight = 0;
	int32 fCharsPerPixel = 0;
	int32 fThreshold = 0;
	XpmValueTable fValues;
	// The code of sorted value i at i * kCodeStride, so that a code is
	// copied as one 8-byte word (n is at most 7 for 32-bit counts).
	static constexpr size_t kCodeStride = 8;
	XpmArray<char> fValueCodes;
};

#endif
