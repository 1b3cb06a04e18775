// The one colour type of an animated PNG's frames (they share the IHDR, the
// PLTE and the tRNS), chosen from a census of every picture: a palette when
// at most 256 colours appear (1, 2, 4 or 8 bits, the entries with alpha
// first so that the tRNS is short), else RGB when every pixel is opaque,
// else RGBA. Colours are told apart by all four bytes, so every pixel is
// written as it is.
//
// The "over" blend needs a code that leaves the canvas as it is: a palette
// entry of alpha 0 (one is added when the palette has room), the RGBA value
// 0; RGB has none.
#ifndef APNG_COLOR_MODEL_H
#define APNG_COLOR_MODEL_H

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SupportDefs.h"

class ApngColorModel {
public:
	// The census: every pixel of the picture (blue, green, red, alpha).
	void Count(const uint8* pixels, size_t count);
	// Decides the colour type once every picture was counted.
	void Finish();

	uint8 ColorType() const { return fColorType; }
	uint8 BitDepth() const { return fBitDepth; }
	const std::vector<uint8>& Palette() const { return fPalette; }  // PLTE's data
	const std::vector<uint8>& Transparency() const { return fTransparency; }  // tRNS's data
	bool HasClearCode() const { return fHasClear; }
	// Bytes per pixel for the filters (1 for a palette).
	size_t FilterStep() const;
	size_t RowBytes(uint32 width) const;

	// Codes count pixels into a row of RowBytes(count) bytes; where clear
	// is given, its pixels equal to the ones of pixels are written as the
	// clear code (the caller checked that there is one).
	void CodeRow(const uint8* pixels, const uint8* clear, uint32 count, uint8* row) const;

private:
	std::unordered_set<uint32> fColors;
	bool fMany = false;  // more than 256 colours
	bool fOpaque = true;
	uint8 fColorType = 6;
	uint8 fBitDepth = 8;
	std::vector<uint8> fPalette;
	std::vector<uint8> fTransparency;
	std::unordered_map<uint32, uint8> fIndex;
	bool fHasClear = false;
	uint8 fClearIndex = 0;
};

#endif
