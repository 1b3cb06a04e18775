// Which pixels of an animation's picture may be left as the screen shows
// them when the writer is lossy: those whose colour lies within the lossy
// level's error (GifLossyEncoder.h) of what is shown already. What such a
// pixel shows strays from the frame by no more than a pixel the lossy coder
// changes, and since each frame is held against its own picture, errors do
// not add up from frame to frame. A transparent pixel is never near a
// colour. Without lossy, near is equal.
#ifndef LOSSY_PIXELS_H
#define LOSSY_PIXELS_H

#include "AnimationPicture.h"
#include "ColorMapper.h"
#include "GifLossyEncoder.h"

class LossyPixels {
public:
	// globalMapper: the global table whose indices the pictures hold, or
	// none (the pictures hold colours).
	LossyPixels(const ColorMapper* globalMapper, int32 lossy) :
		LossyPixels(globalMapper != nullptr ? globalMapper->fColorMap.Colors : nullptr, lossy)
	{
	}

	// table: the colours of the indices the pictures hold (256 entries, or
	// as many as the pictures' indices reach), or none.
	LossyPixels(const GifColorType* table, int32 lossy) :
		fTable(table),
		fAllowed(LossyAllowedError(lossy))
	{
	}

	bool Lossy() const { return fAllowed > 0; }

	bool Near(uint32 value, uint32 shown) const
	{
		if (value == shown)
			return true;
		if (fAllowed == 0 || value == 0 || shown == 0)
			return false;
		int32 a[3];
		int32 b[3];
		_Channels(value, a);
		_Channels(shown, b);
		uint32 error = 0;
		for (int c = 0; c < 3; c++)
			error += uint32((a[c] - b[c]) * (a[c] - b[c]));
		return error <= fAllowed;
	}

	// The rectangle of the pixels that are not near what base shows.
	Area ChangedArea(const Screen& screen, const Picture& picture, const Picture& base) const
	{
		Area area;
		for (uint32 y = 0; y < screen.height; y++) {
			const uint32* row = picture.data() + size_t(y) * screen.width;
			const uint32* below = base.data() + size_t(y) * screen.width;
			for (uint32 x = 0; x < screen.width; x++) {
				if (!Near(row[x], below[x]))
					area.Add(x, y);
			}
		}
		return area;
	}

private:
	void _Channels(uint32 value, int32* rgb) const
	{
		if (fTable != nullptr) {
			const GifColorType& color = fTable[value & 0xFF];
			rgb[0] = color.Red;
			rgb[1] = color.Green;
			rgb[2] = color.Blue;
		} else {
			rgb[0] = int32((value >> 16) & 0xFF);
			rgb[1] = int32((value >> 8) & 0xFF);
			rgb[2] = int32(value & 0xFF);
		}
	}

	const GifColorType* fTable;
	uint32 fAllowed;
};

#endif
