#include "ColorCensus.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kMaxPaletteColors = 256;
constexpr size_t kDirectPixels = 65536;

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
	memset(fSlots, 0, sizeof(fSlots));
	fOrder.reserve(kMaxPaletteColors);
}

bool ColorTable::Add(size_t slot, uint32 color)
{
	if (fOrder.size() == kMaxPaletteColors)
		return false;
	// Until SetIndex, the index is the order of insertion.
	fSlots[slot] = (uint64(color) << 32) | (fOrder.size() + 1);
	fOrder.push_back(color);
	return true;
}

void ColorTable::SetIndex(uint32 color, uint8 index)
{
	fSlots[Slot(color)] = (uint64(color) << 32) | (uint64(index) + 1);
}

bool ColorTable::BuildDirect()
{
	// Odd multipliers of well mixed bits; the top 16 bits of the product
	// pick the slot.
	static constexpr uint32 kMultipliers[] = {0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu,
		0x165667B1u, 0xD3A2646Du, 0xFD7046C5u, 0xB55A4F09u, 0x68E31DA5u, 0x2545F491u, 0x4F6CDD1Du,
		0x1B873593u, 0xCC9E2D51u, 0xE6546B65u, 0x7FEB352Du, 0x846CA68Bu};
	std::vector<uint16> owner(65536);
	for (uint32 multiplier : kMultipliers) {
		std::fill(owner.begin(), owner.end(), 0);
		bool distinct = true;
		for (size_t i = 0; i < fOrder.size() && distinct; i++) {
			uint32 slot = (fOrder[i] * multiplier) >> 16;
			distinct = owner[slot] == 0;
			owner[slot] = uint16(i + 1);
		}
		if (!distinct)
			continue;
		fDirect.assign(65536, 0);
		for (uint32 color : fOrder)
			fDirect[(color * multiplier) >> 16] = IndexOf(color);
		fMultiplier = multiplier;
		return true;
	}
	return false;
}

ColorCensus::ColorCensus(bool opaque) :
	fAlphaMask(opaque ? 0xFF000000u : 0)
{
}

void ColorCensus::Add(const uint8* pixels, size_t count)
{
	// Grey and opaque are gathered without branches: any difference of
	// blue from green or red, and the lowest alpha, per call.
	uint32 notGrey = 0;
	uint32 alpha = 0xFF;
	const uint32 mask = fAlphaMask;
	fPixels += count;
	size_t i = 0;
	for (; i < count && !fOverflow; i++) {
		uint32 color;
		memcpy(&color, pixels + 4 * i, 4);
		color |= mask;
		notGrey |= ((color ^ (color >> 8)) | (color ^ (color >> 16))) & 0xFF;
		alpha &= color >> 24;
		if (!fTable.Insert(color))
			fOverflow = true;
	}
	// Past 256 colours only grey and alpha are left to find out.
	for (; i < count; i++) {
		uint32 color;
		memcpy(&color, pixels + 4 * i, 4);
		color |= mask;
		notGrey |= ((color ^ (color >> 8)) | (color ^ (color >> 16))) & 0xFF;
		alpha &= color >> 24;
	}
	if (notGrey != 0)
		fGrey = false;
	if (alpha != 0xFF)
		fOpaque = false;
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
		// The direct table (192 KB to clear and fill) pays for itself only
		// on images of about as many pixels; a small one is looked up in
		// the table as it stands.
		if (fPixels >= kDirectPixels)
			fTable.BuildDirect();
		return layout;
	}
	layout.colorType = fGrey ? kPngGreyAlpha : fOpaque ? kPngRgb : kPngRgba;
	return layout;
}
