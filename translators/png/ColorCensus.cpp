#include "ColorCensus.h"

#include <cstring>

namespace {

constexpr size_t kMaxPaletteColors = 256;

bool IsGrey(uint32 color)
{
	uint32 blue = color & 0xFF;
	return ((color >> 8) & 0xFF) == blue && ((color >> 16) & 0xFF) == blue;
}

// The smallest grey depth whose levels hold every value exactly: a value of
// depth d is stored as v / (255 / (2^d - 1)).
uint8 GreyDepth(const std::vector<uint32>& colors)
{
	for (uint8 depth : {1, 2, 4}) {
		uint32 step = 255 / ((1u << depth) - 1);
		bool fits = true;
		for (uint32 color : colors) {
			if ((color & 0xFF) % step != 0) {
				fits = false;
				break;
			}
		}
		if (fits)
			return depth;
	}
	return 8;
}

uint8 PaletteDepth(size_t count)
{
	if (count <= 2)
		return 1;
	if (count <= 4)
		return 2;
	if (count <= 16)
		return 4;
	return 8;
}

}  // namespace

ColorTable::ColorTable()
{
	memset(fUsed, 0, sizeof(fUsed));
	memset(fIndices, 0xFF, sizeof(fIndices));
	fOrder.reserve(kMaxPaletteColors);
}

size_t ColorTable::Slot(uint32 color) const
{
	size_t slot = (color * 2654435761u) >> 23;   // 9 bits: 512 slots
	while (fUsed[slot] && fColors[slot] != color)
		slot = (slot + 1) % kSlots;
	return slot;
}

bool ColorTable::Insert(uint32 color, bool* added)
{
	size_t slot = Slot(color);
	*added = false;
	if (fUsed[slot])
		return true;
	if (fCount == kMaxPaletteColors)
		return false;
	fUsed[slot] = true;
	fColors[slot] = color;
	fCount++;
	fOrder.push_back(color);
	*added = true;
	return true;
}

uint8 ColorTable::IndexOf(uint32 color) const
{
	return uint8(fIndices[Slot(color)]);
}

void ColorTable::SetIndex(uint32 color, uint8 index)
{
	fIndices[Slot(color)] = index;
}

ColorCensus::ColorCensus(bool opaque)
	: fAlphaMask(opaque ? 0xFF000000u : 0)
{
}

void ColorCensus::Add(const uint8* pixels, size_t count)
{
	for (size_t i = 0; i < count; i++) {
		uint32 color;
		memcpy(&color, pixels + 4 * i, 4);
		color |= fAlphaMask;
		if (fAny && color == fLast)
			continue;
		fAny = true;
		fLast = color;
		if (fGrey && !IsGrey(color))
			fGrey = false;
		if (fOpaque && color < 0xFF000000u)
			fOpaque = false;
		if (!fOverflow) {
			bool added;
			if (!fTable.Insert(color, &added))
				fOverflow = true;
		} else if (Settled()) {
			return;
		}
	}
}

PngLayout ColorCensus::Choose()
{
	PngLayout layout;
	if (fGrey && fOpaque) {
		// Opaque grey pixels have at most 256 levels, all in the table.
		layout.colorType = kPngGrey;
		layout.bitDepth = GreyDepth(fTable.Colors());
		return layout;
	}
	if (!fOverflow) {
		layout.colorType = kPngPalette;
		layout.bitDepth = PaletteDepth(fTable.Count());
		for (uint32 color : fTable.Colors()) {
			if (color < 0xFF000000u)
				layout.palette.push_back(color);
		}
		layout.transparentCount = layout.palette.size();
		for (uint32 color : fTable.Colors()) {
			if (color >= 0xFF000000u)
				layout.palette.push_back(color);
		}
		for (size_t i = 0; i < layout.palette.size(); i++)
			fTable.SetIndex(layout.palette[i], uint8(i));
		return layout;
	}
	layout.colorType = fGrey ? kPngGreyAlpha : fOpaque ? kPngRgb : kPngRgba;
	return layout;
}
