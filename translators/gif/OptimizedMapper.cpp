#include "OptimizedMapper.h"

#include <algorithm>
#include <climits>
#include <new>

#include "BitmapRowReader.h"

namespace {

// The most-recently-seen list: a fixed pool of kOptimizedListLength nodes in
// a doubly linked recency order (head = seen last), found by colour through
// a chained hash. Adding a colour gives the same list as searching the list
// linearly and moving the colour to the front.
class RecentColors {
public:
	static constexpr uint16 kNone = 0xFFFF;
	static constexpr int kHashBits = 12;

	RecentColors()
	{
		std::fill(std::begin(fBuckets), std::end(fBuckets), kNone);
	}

	int32 Length() const { return fLength; }

	void Add(uint32 color)
	{
		if (fHead != kNone && fNodes[fHead].color == color)
			return;
		uint32 bucket = Hash(color);
		for (uint16 node = fBuckets[bucket]; node != kNone; node = fNodes[node].chain) {
			if (fNodes[node].color == color) {
				Unlink(node);
				PushFront(node);
				return;
			}
		}
		uint16 node;
		if (fLength < kOptimizedListLength) {
			node = uint16(fLength++);
		} else {
			node = fTail;
			Unlink(node);
			Unhash(node);
		}
		fNodes[node].color = color;
		fNodes[node].chain = fBuckets[bucket];
		fBuckets[bucket] = node;
		PushFront(node);
	}

	// The colours in list order, seen last first.
	void CopyTo(GifColorType* colors) const
	{
		int32 i = 0;
		for (uint16 node = fHead; node != kNone; node = fNodes[node].next, i++) {
			uint32 color = fNodes[node].color;
			colors[i] = GifColorType{uint8(color >> 16), uint8(color >> 8), uint8(color)};
		}
	}

private:
	struct Node {
		uint32 color;
		uint16 prev;
		uint16 next;
		uint16 chain;
	};

	static uint32 Hash(uint32 color) { return (color * 2654435761u) >> (32 - kHashBits); }

	void Unlink(uint16 node)
	{
		Node& n = fNodes[node];
		if (n.prev != kNone)
			fNodes[n.prev].next = n.next;
		else
			fHead = n.next;
		if (n.next != kNone)
			fNodes[n.next].prev = n.prev;
		else
			fTail = n.prev;
	}

	void PushFront(uint16 node)
	{
		fNodes[node].prev = kNone;
		fNodes[node].next = fHead;
		if (fHead != kNone)
			fNodes[fHead].prev = node;
		fHead = node;
		if (fTail == kNone)
			fTail = node;
	}

	void Unhash(uint16 node)
	{
		uint16* link = &fBuckets[Hash(fNodes[node].color)];
		while (*link != node)
			link = &fNodes[*link].chain;
		*link = fNodes[node].chain;
	}

	Node fNodes[kOptimizedListLength];
	uint16 fBuckets[1 << kHashBits];
	uint16 fHead = kNone;
	uint16 fTail = kNone;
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
		const uint8* pixel = rows.Pixels();
		for (int32 x = 0; x < width; x++, pixel += 4)
			list->Add((uint32(pixel[2]) << 16) | (uint32(pixel[1]) << 8) | pixel[0]);
	}
	fColorMap.ColorCount = list->Length();
	list->CopyTo(fColorMap.Colors);
	if (off_t back = source->Seek(start, SEEK_SET); back < 0) {
		fStatus = status_t(back);
		return;
	}
	fStatus = B_OK;
}

void OptimizedMapper::BuildIndexMap(int32 searchCount)
{
	// Squared integer distances order the entries as the distances do. A
	// later entry equal to an earlier one can never be strictly nearer, so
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
