// A palette built from the image's own colours.
//
// Construction reads every pixel once, top to bottom and left to right, and
// keeps the list of distinct colours most recently seen first, at most 1024
// of them (a colour seen again moves to the front; a new colour goes to the
// front and, with 1024 in the list, the last one drops out). The colour table
// is the front of that list: the 256 colours seen last, the bottom-right
// pixel's colour first. The index map gives each 8 x 8 x 8 cell the table
// entry nearest to the cell's low corner by ColorDistance, ties to the lower
// index.
//
// The list is built a row at a time from the row's end (see RecentColors in
// the source): O(1) per pixel, and the same list the move-to-front search of
// each pixel would give.
#ifndef OPTIMIZED_MAPPER_H
#define OPTIMIZED_MAPPER_H

#include <memory>

#include "ColorMapper.h"
#include "DataIO.h"

constexpr int32 kOptimizedListLength = 1024;

// The transparent index of the optimized palette when the image gets one:
// the table is then built from the 255 colours seen last and entry 255, a copy
// of entry 0, is never returned by MapColor, so no opaque pixel can turn
// transparent.
constexpr uint8 kOptimizedTransparentIndex = 255;

class OptimizedMapper : public ColorMapper {
public:
	// source stands at the first pixel row; width >= 1, height >= 1 and
	// rowBytes >= 4 * width. After a successful scan source is back where it
	// was. With keepTransparentEntry, fTransparentIndex is
	// kOptimizedTransparentIndex as described above. Check fStatus (or
	// InitCheck) before use.
	OptimizedMapper(BPositionIO* source, int32 width, int32 height, int32 rowBytes,
		bool keepTransparentEntry = false);
	~OptimizedMapper() override;

	uint8 MapColor(uint8 red, uint8 green, uint8 blue) const override;
	status_t InitCheck() const override { return fStatus; }
	const uint8* IndexMap() const override { return fIndexMap.get(); }

	// B_OK, the negative status of the row read that failed (the stream is
	// then left where that read put it), B_NO_MEMORY, or B_BAD_VALUE for a
	// size that is no image.
	status_t fStatus = B_OK;

private:
	void ScanImage(BPositionIO* source, int32 width, int32 height, int32 rowBytes);
	void BuildIndexMap(int32 searchCount);

	std::unique_ptr<uint8[]> fIndexMap;
};

#endif
