/*
 * Picks one pixel coding for all frames and packs rows in it. Count gathers the distinct colours
 * of each picture, Finish turns them into a colour type, palette and index once, and CodeRow then
 * looks pixels up. Finish empties the census, so counting must be over before it.
 */
#include "ApngColorModel.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8 kPaletteType = 3;
constexpr uint8 kRgbType = 2;
constexpr uint8 kRgbaType = 6;

// A pixel's four bytes as one value; alpha in the top byte.
uint32 ValueOf(const uint8* pixel)
{
	return uint32(pixel[0]) | uint32(pixel[1]) << 8 | uint32(pixel[2]) << 16
		| uint32(pixel[3]) << 24;
}

uint8 AlphaOf(uint32 value)
{
	return uint8(value >> 24);
}

}  // namespace

void ApngColorModel::Count(const uint8* pixels, size_t count)
{
	for (size_t i = 0; i < count; i++) {
		const uint8* pixel = pixels + i * 4;
		if (pixel[3] != 255)
			fOpaque = false;
		// The 257th colour rules out a palette, so the set stops growing there; opacity is still
		// tracked, to choose between RGB and RGBA.
		if (!fMany) {
			fColors.insert(ValueOf(pixel));
			fMany = fColors.size() > 256;
		}
	}
}

void ApngColorModel::Finish()
{
	if (fMany) {
		fColorType = fOpaque ? kRgbType : kRgbaType;
		fBitDepth = 8;
		fHasClear = fColorType == kRgbaType;
		fColors.clear();
		return;
	}
	std::vector<uint32> colors(fColors.begin(), fColors.end());
	bool clear = std::any_of(colors.begin(), colors.end(),
		[](uint32 value) { return AlphaOf(value) == 0; });
	// With 256 colours and none of alpha 0 there is no room, and the palette is left without a
	// clear code.
	if (!clear && colors.size() < 256)
		colors.push_back(0);
	// Entries with alpha first, so the tRNS stops at the last of them.
	std::sort(colors.begin(), colors.end(), [](uint32 a, uint32 b) {
		bool aOpaque = AlphaOf(a) == 255;
		bool bOpaque = AlphaOf(b) == 255;
		return aOpaque != bOpaque ? bOpaque : a < b;
	});
	fColorType = kPaletteType;
	size_t count = colors.size();
	// The added clear entry counts too: two opaque colours make three entries, hence 2 bits per
	// pixel.
	fBitDepth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
	for (size_t i = 0; i < count; i++) {
		uint32 value = colors[i];
		fIndex[value] = uint8(i);
		fPalette.push_back(uint8(value >> 16));
		fPalette.push_back(uint8(value >> 8));
		fPalette.push_back(uint8(value));
		// The tRNS has no indexes of its own: its nth byte belongs to the nth palette entry, which
		// holds only because the sort put these entries first.
		if (AlphaOf(value) != 255)
			fTransparency.push_back(AlphaOf(value));
		if (AlphaOf(value) == 0 && !fHasClear) {
			fHasClear = true;
			fClearIndex = uint8(i);
		}
	}
	fColors.clear();
}

size_t ApngColorModel::FilterStep() const
{
	return fColorType == kRgbaType ? 4 : fColorType == kRgbType ? 3 : 1;
}

size_t ApngColorModel::RowBytes(uint32 width) const
{
	if (fColorType != kPaletteType)
		return size_t(width) * FilterStep();
	return (size_t(width) * fBitDepth + 7) / 8;
}

void ApngColorModel::CodeRow(const uint8* pixels, const uint8* clear, uint32 count,
	uint8* row) const
{
	if (fColorType != kPaletteType) {
		for (uint32 x = 0; x < count; x++) {
			const uint8* pixel = pixels + size_t(x) * 4;
			uint8* out = row + size_t(x) * FilterStep();
			if (clear != nullptr && memcmp(pixel, clear + size_t(x) * 4, 4) == 0) {
				memset(out, 0, FilterStep());
				continue;
			}
			out[0] = pixel[2];
			out[1] = pixel[1];
			out[2] = pixel[0];
			if (fColorType == kRgbaType)
				out[3] = pixel[3];
		}
		return;
	}
	// Pixels are ORed into their bytes below, so the row must start as zeros; this also clears the
	// unused bits of the last byte.
	memset(row, 0, RowBytes(count));
	const int perByte = 8 / fBitDepth;
	for (uint32 x = 0; x < count; x++) {
		const uint8* pixel = pixels + size_t(x) * 4;
		// A colour that was never counted has no index, and at() throws for it.
		uint8 index = clear != nullptr && memcmp(pixel, clear + size_t(x) * 4, 4) == 0
			? fClearIndex
			: fIndex.at(ValueOf(pixel));
		// The leftmost pixel takes the highest bits: at 2 bits, pixels 0 to 3 shift by 6, 4, 2 and
		// 0.
		int shift = 8 - fBitDepth * (int(x % perByte) + 1);
		row[x / perByte] |= uint8(index << shift);
	}
}
