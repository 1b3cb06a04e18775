// One XPM image while it is read, XPM 3 text to pixels. An object lives on
// the stack of one translation (or of one Identify that was asked for the
// image's details).
//
// The constructor reads the signature and the values line; each colour-table
// string then goes through NextString and ReadColor, FinishColorTable makes
// the codes searchable, and each pixel row goes through ReadRow. The first
// failure is kept (Status) and stops all further reading.
//
// The text buffer, fBuffer[0, fBufferSize] (one byte more for a NUL):
//   fBuffer ... fToken     the current string's text (NUL-terminated in place)
//           ... fCursor    where the next scan for a quote starts
//           ... fEnd       the end of the text read so far
// It starts at 10 bytes and doubles only when one string fills all of it; it
// never shrinks, so it ends up about as large as the longest string.
#ifndef XPM_IMAGE_READER_H
#define XPM_IMAGE_READER_H

#include "ColorSpec.h"
#include "DataIO.h"
#include "GraphicsDefs.h"
#include "XpmCodeTable.h"
#include "XpmMemory.h"

// The limits of the values line.
constexpr int32 kXpmMaxCharsPerPixel = 6;
constexpr int32 kXpmMaxDimension = 65535;
constexpr int32 kXpmMaxColors = 0x1000000;

class XPMImageReader {
public:
	// Reads the signature (at the source's current position) and the values
	// line. Status tells the outcome.
	XPMImageReader(BPositionIO* source, XpmAllocator& allocator);
	XPMImageReader(const XPMImageReader&) = delete;
	XPMImageReader& operator=(const XPMImageReader&) = delete;

	// B_OK while all is well, else the first failure.
	status_t Status() const { return fStatus; }
	// Ends the reading with status (a failure met by the caller, such as a
	// write error); returns it.
	status_t Fail(status_t status) { return fStatus = status; }

	// From the values line; valid once the constructor succeeded.
	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	int32 ColorCount() const { return fColorCount; }
	int32 CharsPerPixel() const { return fCharsPerPixel; }

	// Finds the next double-quoted string and terminates it in place; returns
	// B_OK with the token at its text, or the status (-1 at the end of the
	// stream). Nothing escapes a quote, and a quote in a comment starts a
	// string.
	status_t NextString();

	// Parses the current string as colour-table entry index (entries arrive
	// in order, index 0 first). Sets the status on failure.
	void ReadColor(int32 index);
	// The first colour name of the table the database does not hold (read
	// as opaque black), and how many entries named unknown colours.
	const UnknownColorName& FirstUnknownName() const { return fFirstUnknown; }
	int32 UnknownNameCount() const { return fUnknownCount; }
	// Colour-table entry index (red, green, blue, alpha), once read.
	const rgb_color& Color(int32 index) const { return fColors[size_t(index)]; }

	// Makes the pixel codes searchable; call after the last ReadColor.
	void FinishColorTable();

	// Reads the next string as one pixel row into row (Width() pixels, bytes
	// blue, green, red, alpha). A pixel whose code matches no entry is left
	// as it was, and the codes after it are not read.
	void ReadRow(uint8* row);

private:
	status_t FillBuffer(bool grow);

	status_t fStatus = B_OK;
	int32 fColorCount = 0;
	int32 fWidth = 0;
	int32 fHeight = 0;
	int32 fCharsPerPixel = 0;

	XpmAllocator& fAllocator;
	// The colour table, entry i: colour (red, green, blue, alpha) and code at
	// fCodes[i * cpp]. It grows as colour strings arrive, never beyond
	// fColorCount entries, so a file that only claims many colours costs
	// nothing.
	XpmArray<rgb_color> fColors;
	XpmArray<char> fCodes;
	int32 fColorsRead = 0;
	UnknownColorName fFirstUnknown;
	int32 fUnknownCount = 0;
	XpmCodeTable fCodeTable;
	// Entry i as the four bytes of a pixel (blue, green, red, alpha).
	XpmArray<uint32> fPixels;

	BPositionIO* fSource;
	XpmArray<char> fBuffer;
	char* fToken = nullptr;
	size_t fTokenLength = 0;  // up to the first NUL in the string
	char* fCursor = nullptr;
	char* fEnd = nullptr;
	size_t fBufferSize = 0;
};

#endif
