// One XPM image while it is read (XPM 3 text to pixels) or written (pixels to
// XPM 3 text). An object lives on the stack of one translation.
//
// Reading: the constructor reads the signature and the values line; each
// colour-table string then goes through NextString and ReadColor, each pixel
// row through ReadRow. The first failure is kept in fStatus and stops all
// further reading.
//
// The text buffer, fBuffer[0, fBufferSize] (one byte more for a NUL):
//   fBuffer ... fToken     the current string's text (NUL-terminated in place)
//           ... fCursor    where the next scan for a quote starts
//           ... fEnd       the end of the text read so far
// It starts at 10 bytes and doubles only when one string fills all of it; it
// never shrinks, so it ends up about as large as the longest string.
//
// Writing: the writing constructor starts an empty colour list; AddPixels
// collects the distinct pixel values of every row, FinishColors sorts them
// and chooses the code width (ComputeCharsPerPixel), then FormatColor writes
// the colour lines and FormatRow the pixel rows.
#ifndef XPM_IMAGE_H
#define XPM_IMAGE_H

#include "DataIO.h"
#include "GraphicsDefs.h"
#include "XpmCodeTable.h"
#include "XpmMemory.h"
#include "XpmValueTable.h"

// The limits of the values line.
constexpr int32 kXpmMaxCharsPerPixel = 6;
constexpr int32 kXpmMaxDimension = 65535;
constexpr int32 kXpmMaxColors = 0x1000000;

class XPMImage {
public:
	// Reading role: reads the signature (at the source's current position)
	// and the values line. fStatus tells the outcome.
	XPMImage(BPositionIO* source, XpmAllocator& allocator);
	// Writing role: an empty colour list; pixels with alpha below threshold
	// (as unsigned numbers) are transparent.
	XPMImage(int32 threshold, int32 width, int32 height, XpmAllocator& allocator);
	XPMImage(const XPMImage&) = delete;
	XPMImage& operator=(const XPMImage&) = delete;

	// Finds the next double-quoted string and terminates it in place; returns
	// B_OK with fToken at its text, or the status (-1 at the end of the
	// stream). Nothing escapes a quote, and a quote in a comment starts a
	// string.
	status_t NextString();

	// Parses the current string as colour-table entry index (entries arrive
	// in order, index == fColorsRead). Sets fStatus on failure.
	void ReadColor(int32 index);

	// Makes the pixel codes searchable; call after the last ReadColor.
	void FinishColorTable();

	// Reads the next string as one pixel row into row (fWidth pixels, bytes
	// blue, green, red, alpha). A pixel whose code matches no entry is left
	// as it was, and the codes after it are not read.
	void ReadRow(uint8* row);

	// Collects count pixels (bytes blue, green, red, alpha) of a row.
	// Returns false when memory runs out.
	[[nodiscard]] bool AddPixels(const uint8* pixels, size_t count);
	// Sorts the collected values, sets fColorCount and fCharsPerPixel and
	// makes the codes. Returns false when memory runs out.
	[[nodiscard]] bool FinishColors();
	void ComputeCharsPerPixel();
	// Colour line i, from its second character on (the first is the quote
	// before the code); returns its length including that first character.
	size_t FormatColor(size_t i, char* line) const;
	// The codes of count pixels of a row, fCharsPerPixel characters each;
	// out must have 8 bytes of room beyond them.
	void FormatRow(const uint8* pixels, size_t count, char* out) const;

	status_t fStatus = B_OK;
	int32 fColorCount = 0;
	int32 fWidth = 0;
	int32 fHeight = 0;
	int32 fCharsPerPixel = 0;

private:
	status_t FillBuffer(bool grow);
	status_t SetStatus(status_t status) { return fStatus = status; }

	XpmAllocator& fAllocator;
	// The colour table, entry i: colour (red, green, blue, alpha) and code at
	// fCodes[i * cpp]. It grows as colour strings arrive, never beyond
	// fColorCount entries, so a file that only claims many colours costs
	// nothing.
	XpmArray<rgb_color> fColors;
	XpmArray<char> fCodes;
	int32 fColorsRead = 0;
	XpmCodeTable fCodeTable;
	// Entry i as the four bytes of a pixel (blue, green, red, alpha).
	XpmArray<uint32> fPixels;

	BPositionIO* fSource;
	XpmArray<char> fBuffer;
	char* fToken = nullptr;
	size_t fTokenLength = 0;   // up to the first NUL in the string
	char* fCursor = nullptr;
	char* fEnd = nullptr;
	size_t fBufferSize = 0;

	// Writing role.
	int32 fThreshold = 0;
	XpmValueTable fValues;
	// The code of sorted value i at i * kCodeStride, so that a code is
	// copied as one 8-byte word (n is at most 7 for 32-bit counts).
	static constexpr size_t kCodeStride = 8;
	XpmArray<char> fValueCodes;
};

#endif
