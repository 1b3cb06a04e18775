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

OptimizedMapper::OptimizedMapper(BPositionIO* source, int32 width, int32 height, int32 rowBytes,
	bool keepTransparentEntry)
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

	// The map's addresses form a 32 x 32 x 32 lattice of colours (each
	// channel 0, 8, ..., 248), searched in blocks of 4 x 4 x 4. For a block,
	// no candidate can be nearest to one of its colours, nor tie, when even
	// its least distance to the block exceeds the greatest distance of some
	// other candidate to the block; the block's colours are searched among
	// the others only, in index order, so that ties go to the lowest index
	// as in a search of the whole table.
	constexpr int32 kStep = 8;
	constexpr int32 kBlock = 4 * kStep;
	auto square = [](int32 value) { return value * value; };
	// The least and the greatest square distance of value to low ... high.
	auto nearSquare = [&](int32 value, int32 low, int32 high) {
		return value < low ? square(low - value) : value > high ? square(value - high) : 0;
	};
	auto farSquare = [&](int32 value, int32 low, int32 high) {
		return std::max(square(value - low), square(high - value));
	};
	// The kept candidates, one array per field, so that the search loops
	// run in vectors. A distance (at most 2^20) and an index are packed into
	// one key, distance << 8 | index: the least key is the nearest entry,
	// and of equally near ones the lowest index.
	int32 keptRed[kColorMapEntries];
	int32 keptGreen[kColorMapEntries];
	int32 keptBlue[kColorMapEntries];
	int32 keptIndex[kColorMapEntries];
	constexpr int32 kBlueLanes = kBlock / kStep;
	alignas(16) int32 blueTerms[kColorMapEntries][kBlueLanes];
	for (int32 redLow = 0; redLow < 256; redLow += kBlock) {
		const int32 redHigh = redLow + kBlock - kStep;
		for (int32 greenLow = 0; greenLow < 256; greenLow += kBlock) {
			const int32 greenHigh = greenLow + kBlock - kStep;
			for (int32 blueLow = 0; blueLow < 256; blueLow += kBlock) {
				const int32 blueHigh = blueLow + kBlock - kStep;
				int32 bound = INT32_MAX;
				for (int32 k = 0; k < count; k++) {
					const Candidate& c = candidates[k];
					int32 far = 2 * farSquare(c.red, redLow, redHigh)
						+ 4 * farSquare(c.green, greenLow, greenHigh)
						+ 2 * farSquare(c.blue, blueLow, blueHigh);
					bound = std::min(bound, far);
				}
				int32 keptCount = 0;
				for (int32 k = 0; k < count; k++) {
					const Candidate& c = candidates[k];
					int32 near = 2 * nearSquare(c.red, redLow, redHigh)
						+ 4 * nearSquare(c.green, greenLow, greenHigh)
						+ 2 * nearSquare(c.blue, blueLow, blueHigh);
					if (near <= bound) {
						keptRed[keptCount] = c.red;
						keptGreen[keptCount] = c.green;
						keptBlue[keptCount] = c.blue;
						keptIndex[keptCount] = c.index;
						keptCount++;
					}
				}
				// The blue terms of the block's four blues side by side, so
				// that one vector operation serves the four.
				for (int32 k = 0; k < keptCount; k++) {
					for (int32 j = 0; j < kBlueLanes; j++) {
						blueTerms[k][j] = (2 * square(blueLow + j * kStep - keptBlue[k])) << 8;
					}
				}
				for (int32 red = redLow; red <= redHigh; red += kStep) {
					for (int32 green = greenLow; green <= greenHigh; green += kStep) {
						int32 best[kBlueLanes];
						for (int32 j = 0; j < kBlueLanes; j++)
							best[j] = INT32_MAX;
						for (int32 k = 0; k < keptCount; k++) {
							int32 part
								= ((2 * square(red - keptRed[k]) + 4 * square(green - keptGreen[k]))
									  << 8)
								| keptIndex[k];
							for (int32 j = 0; j < kBlueLanes; j++)
								best[j] = std::min(best[j], part + blueTerms[k][j]);
						}
						uint8* row = fIndexMap.get()
							+ ColorAddress(uint8(red), uint8(green), uint8(blueLow));
						for (int32 j = 0; j < kBlueLanes; j++)
							row[j] = uint8(best[j] & 0xFF);
					}
				}
			}
		}
	}
}
