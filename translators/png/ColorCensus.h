// The first pass of bitmap-to-PNG writing: which colours a bitmap holds, and
// from that the smallest PNG colour type that keeps every pixel exactly.
#ifndef COLOR_CENSUS_H
#define COLOR_CENSUS_H

#include <cstddef>
#include <vector>

#include "SupportDefs.h"

// PNG colour types.
enum : uint8 {
	kPngGrey = 0,
	kPngRgb = 2,
	kPngPalette = 3,
	kPngGreyAlpha = 4,
	kPngRgba = 6,
};

// How the pixels are written. Colours are bitmap pixel values 0xAARRGGBB
// (blue in the lowest byte, as the stream stores them).
struct PngLayout {
	uint8 colorType = kPngRgba;
	uint8 bitDepth = 8;
	// Palette layouts: the entries, those with alpha below 255 first so that
	// the tRNS chunk holds only them (transparentCount entries).
	std::vector<uint32> palette;
	size_t transparentCount = 0;
};

// Colour to palette index, for at most 256 colours: open addressing in a
// table twice as large, with the last colour looked up kept aside.
class ColorTable {
public:
	ColorTable();

	// The colour's slot; it is filled with the colour when new and there is
	// room. Returns false when the colour is new and the table is full.
	bool Insert(uint32 color, bool* added);
	// The index given to color (SetIndex); the colour must be in the table.
	uint8 IndexOf(uint32 color) const;
	void SetIndex(uint32 color, uint8 index);
	size_t Count() const { return fCount; }
	// The colours in the order they were first inserted.
	const std::vector<uint32>& Colors() const { return fOrder; }

private:
	static constexpr size_t kSlots = 512;
	size_t Slot(uint32 color) const;

	uint32 fColors[kSlots];
	int16 fIndices[kSlots];   // -1: empty
	bool fUsed[kSlots];
	size_t fCount = 0;
	std::vector<uint32> fOrder;
};

class ColorCensus {
public:
	// opaque: the bitmap is B_RGB32, whose alpha bytes carry nothing; every
	// pixel counts as alpha 255.
	explicit ColorCensus(bool opaque);

	// Takes count pixels (4 bytes each, blue, green, red, alpha).
	void Add(const uint8* pixels, size_t count);
	// True once nothing more can change the layout (more than 256 colours,
	// not all grey, some not opaque): the rest need not be looked at.
	bool Settled() const { return fOverflow && !fGrey && !fOpaque; }

	// The smallest layout for the pixels seen: grey for opaque grey pixels
	// (at the smallest depth that keeps the levels), else a palette for up
	// to 256 colours (with tRNS when any alpha is below 255), else grey with
	// alpha, RGB when every alpha is 255, RGBA otherwise. The census's table
	// then maps each colour to its palette index.
	PngLayout Choose();
	const ColorTable& Table() const { return fTable; }

private:
	ColorTable fTable;
	uint32 fAlphaMask;
	bool fOverflow = false;
	bool fGrey = true;
	bool fOpaque = true;
	bool fAny = false;
	uint32 fLast = 0;
};

#endif
