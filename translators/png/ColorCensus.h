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
// table sixteen times as large (so that few colours miss their first slot), each slot one 64-bit word (the colour in the
// high half, the index + 1 in the low half, 0 for an empty slot), so that a
// lookup mostly touches one word.
class ColorTable {
public:
	ColorTable();

	// Adds the colour when it is new and there is room. Returns false when
	// the colour is new and the table is full.
	bool Insert(uint32 color)
	{
		uint64 entry = fSlots[Home(color)];
		if (entry != 0 && uint32(entry >> 32) == color)
			return true;
		size_t slot = Slot(color);
		if (fSlots[slot] != 0)
			return true;
		return Add(slot, color);
	}
	// The index given to color (SetIndex); the colour must be in the table.
	// Most colours lie in their home slot: that is tried first, without a
	// loop, so that lookups of successive pixels overlap.
	uint8 IndexOf(uint32 color) const
	{
		uint64 entry = fSlots[Home(color)];
		if (entry != 0 && uint32(entry >> 32) == color)
			return uint8(entry - 1);
		return uint8(fSlots[Slot(color)] - 1);
	}
	void SetIndex(uint32 color, uint8 index);
	size_t Count() const { return fOrder.size(); }

	// Once every index is set: looks for a multiplier that sends each colour
	// to a slot of its own among 65536, so that the writer's lookups need
	// neither a comparison nor a loop (a few tries find one for 256
	// colours). False when none of the tries works; IndexOf serves then.
	bool BuildDirect();
	bool HasDirect() const { return !fDirect.empty(); }
	// The index of a colour that is in the table, through the direct table.
	uint8 DirectIndexOf(uint32 color) const { return fDirect[(color * fMultiplier) >> 16]; }
	// The colours in the order they were first inserted.
	const std::vector<uint32>& Colors() const { return fOrder; }

private:
	static constexpr size_t kSlots = 4096;

	// The high bits folded in first: palettes whose colours differ mostly
	// there would otherwise crowd a few slots.
	static size_t Home(uint32 color) { return ((color ^ (color >> 15)) * 2654435761u) >> 20; }
	size_t Slot(uint32 color) const
	{
		size_t slot = Home(color);
		while (fSlots[slot] != 0 && uint32(fSlots[slot] >> 32) != color)
			slot = (slot + 1) & (kSlots - 1);
		return slot;
	}
	bool Add(size_t slot, uint32 color);

	uint64 fSlots[kSlots];
	std::vector<uint32> fOrder;
	std::vector<uint8> fDirect;
	uint32 fMultiplier = 0;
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
	size_t fPixels = 0;
	bool fOverflow = false;
	bool fGrey = true;
	bool fOpaque = true;
};

#endif
