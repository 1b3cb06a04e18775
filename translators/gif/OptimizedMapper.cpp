#include "OptimizedMapper.h"

#include <algorithm>
#include <climits>
#include <new>

#include "BitmapRowReader.h"

namespace {

// The most-recently-seen list, kept a row at a time. The list is the image's
// distinct colours ordered by their last occurrence, latest first, cut at
// kOptimizedListLength: exactly what searching the list for each pixel and
// moving it to the front gives. After one more row, the colours of that row
// come first, in the order in which a right-to-left walk meets them, followed
// by the earlier list without them. A colour that dropped out of the list
// earlier can never come back this way: the colours seen after it already
// fill the list. So each row is walked from its end until it has given
// kOptimizedListLength colours, and only a row with fewer needs the old list.
class RecentColors {
public:
	int32 Length() const { return fLength; }

	// Adds a row of width blue, green, red, alpha pixels.
	void AddRow(const uint8* pixels, int32 width)
	{
		fSeen.Clear();
		int32 count = 0;
		uint32 previous = 0;
		bool havePrevious = false;
		for (int32 x = width - 1; x >= 0; x--) {
			const uint8* pixel = pixels + size_t(x) * 4;
			uint32 color = (uint32(pixel[2]) << 16) | (uint32(pixel[1]) << 8) | pixel[0];
			if (havePrevious && color == previous)
				continue;
			previous = color;
			havePrevious = true;
			if (fSeen.Insert(color)) {
				fNext[count++] = color;
				if (count == kOptimizedListLength)
					break;
			}
		}
		for (int32 i = 0; i < fLength && count < kOptimizedListLength; i++) {
			if (!fSeen.Contains(fList[i]))
				fNext[count++] = fList[i];
		}
		std::swap(fList, fNext);
		fLength = count;
	}

	// The colours in list order, seen last first.
	void CopyTo(GifColorType* colors) const
	{
		for (int32 i = 0; i < fLength; i++) {
			uint32 color = fList[i];
			colors[i] = GifColorType{uint8(color >> 16), uint8(color >> 8), uint8(color)};
		}
	}

private:
	// The distinct colours of one row, at most kOptimizedListLength: open
	// addressing at a load of at most one quarter; a generation count clears
	// it in O(1).
	class ColorSet {
	public:
		void Clear()
		{
			if (++fGeneration == 0) {
				std::fill(std::begin(fStamps), std::end(fStamps), 0);
				fGeneration = 1;
			}
		}

		bool Insert(uint32 color)
		{
			for (uint32 slot = Hash(color);; slot = (slot + 1) & kMask) {
				if (fStamps[slot] != fGeneration) {
					fStamps[slot] = fGeneration;
					fKeys[slot] = color;
					return true;
				}
				if (fKeys[slot] == color)
					return false;
			}
		}

		bool Contains(uint32 color) const
		{
			for (uint32 slot = Hash(color);; slot = (slot + 1) & kMask) {
				if (fStamps[slot] != fGeneration)
					return false;
				if (fKeys[slot] == color)
					return true;
			}
		}

	private:
		static constexpr int kBits = 12;
		static constexpr uint32 kMask = (1u << kBits) - 1;
		static_assert((1 << kBits) >= 4 * kOptimizedListLength);

		static uint32 Hash(uint32 color) { return (color * 2654435761u) >> (32 - kBits); }

		uint32 fKeys[1 << kBits];
		uint32 fStamps[1 << kBits] = {};
		uint32 fGeneration = 0;
	};

	ColorSet fSeen;
	uint32 fBuffers[2][kOptimizedListLength];
	uint32* fList = fBuffers[0];
	uint32* fNext = fBuffers[1];
	int32 fLength = 0;
};

}  // namespace

OptimizedMapper::OptimizedMapper(BPositionIO* source, int32 width, int32 height,
	int32 rowBytes, bool keepTransparentEntry)
{
	fColorMap.ColorCount = 0;
	if (!AllocateColors(kOptimizedListLength)) {
		fStatus = B_NO_MEMORY;
		return;
	}
	ScanImage(source, width, height, rowBytes);
	// After a failed scan the mapper is only ever discarded: no index map.
	if (fStatus != B_OK)
		return;

	// Entries beyond the colours found are copies of entry 0: they lose every
	// tie of the nearest search, so they never capture a colour.
	int32 found = std::min(fColorMap.ColorCount, kColorMapEntries);
	int32 searchCount = kColorMapEntries;
	if (keepTransparentEntry) {
		fTransparentIndex = kOptimizedTransparentIndex;
		found = std::min(found, int32(kOptimizedTransparentIndex));
		searchCount = kOptimizedTransparentIndex;
	}
	for (int32 i = found; i < kColorMapEntries; i++)
		fColorMap.Colors[i] = fColorMap.Colors[0];
	fColorMap.ColorCount = kColorMapEntries;

	fIndexMap.reset(new (std::nothrow) uint8[kIndexMapEntries]);
	if (!fIndexMap) {
		fStatus = B_NO_MEMORY;
		return;
	}
	BuildIndexMap(searchCount);
}

OptimizedMapper::~OptimizedMapper() = default;

uint8 OptimizedMapper::MapColor(uint8 red, uint8 green, uint8 blue) const
{
	return fIndexMap[ColorAddress(red, green, blue)];
}

void OptimizedMapper::ScanImage(BPositionIO* source, int32 width, int32 height, int32 rowBytes)
{
	if (width < 1 || height < 1 || rowBytes < 0 || rowBytes / 4 < width) {
		fStatus = B_BAD_VALUE;
		return;
	}
	off_t start = source->Position();
	BitmapRowReader rows(source, uint32(width), uint32(rowBytes));
	std::unique_ptr<RecentColors> list(new (std::nothrow) RecentColors);
	if (rows.InitCheck() != B_OK || !list) {
		fStatus = B_NO_MEMORY;
		return;
	}
	for (int32 y = 0; y < height; y++) {
		if (status_t status = rows.ReadRow(); status != B_OK) {
			// The list keeps the length it has and the stream stays where
			// the failing read left it.
			fColorMap.ColorCount = list->Length();
			list->CopyTo(fColorMap.Colors);
			fStatus = status;
			return;
		}
		list->AddRow(rows.Pixels(), width);
	}
	fColorMap.ColorCount = list->Length();
	list->CopyTo(fColorMap.Colors);
	if (off_t back = source->Seek(start, SEEK_SET); back < 0) {
		fStatus = status_t(back);
		return;
	}
	fStatus = B_OK;
}

// ColorDistance between two colours is the square root of
// ((m + 512) div 256) dr^2 + 4 dg^2 + ((767 - m) div 256) db^2 with
// m = (r1 + r2) div 2. For 8-bit channels both quotients are 2, so the
// distances order the entries as 2 dr^2 + 4 dg^2 + 2 db^2 does.
constexpr bool WeightsAreConstant()
{
	for (int32 m = 0; m <= 255; m++) {
		if ((m + 512) / 256 != 2 || (767 - m) / 256 != 2)
			return false;
	}
	return true;
}
static_assert(WeightsAreConstant());

void OptimizedMapper::BuildIndexMap(int32 searchCount)
{
	// A later entry equal to an earlier one can never be strictly nearer, so
	// each colour is searched once, under its lowest index.
	struct Candidate {
		int32 red, green, blue;
		uint8 index;
	};
	Candidate candidates[kColorMapEntries];
	int32 count = 0;
	for (int32 i = 0; i < searchCount; i++) {
		const GifColorType& color = fColorMap.Colors[i];
		bool seen = false;
		for (int32 k = 0; k < count && !seen; k++) {
			seen = candidates[k].red == color.Red && candidates[k].green == color.Green
				&& candidates[k].blue == color.Blue;
		}
		if (!seen)
			candidates[count++] = Candidate{color.Red, color.Green, color.Blue, uint8(i)};
	}

	int32 redPart[kColorMapEntries];
	int32 greenPart[kColorMapEntries];
	uint32 address = 0;
	for (int32 red = 0; red < 256; red += 8) {
		for (int32 k = 0; k < count; k++)
			redPart[k] = 2 * (red - candidates[k].red) * (red - candidates[k].red);
		for (int32 green = 0; green < 256; green += 8) {
			for (int32 k = 0; k < count; k++) {
				greenPart[k] = redPart[k]
					+ 4 * (green - candidates[k].green) * (green - candidates[k].green);
			}
			for (int32 blue = 0; blue < 256; blue += 8) {
				int32 best = INT32_MAX;
				uint8 bestIndex = 0;
				for (int32 k = 0; k < count; k++) {
					int32 delta = blue - candidates[k].blue;
					int32 distance = greenPart[k] + 2 * delta * delta;
					if (distance < best) {
						best = distance;
						bestIndex = candidates[k].index;
					}
				}
				fIndexMap[address++] = bestIndex;
			}
		}
	}
}
