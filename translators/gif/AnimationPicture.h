// The pictures the animated GIF writer works on: every frame as the whole
// screen as a viewer shows it, one 32-bit value a pixel (0 transparent, else
// kOpaque with the colour 0xRRGGBB, or with the index of a global palette),
// the rectangles where pictures differ, and how a frame of a 'kmed' stream
// becomes a picture.
#ifndef ANIMATION_PICTURE_H
#define ANIMATION_PICTURE_H

#include <algorithm>
#include <new>
#include <vector>

#include "ColorMapper.h"
#include "GifSettings.h"
#include "GifTransparency.h"
#include "KmedFrameReader.h"
#include "RowEncoder.h"

// A screen's pixels as the pictures hold them: 0 for transparent, else
// kOpaque with the colour (0xRRGGBB) or, for a global palette, the index.
constexpr uint32 kOpaque = 0x01000000;
struct Area {
	uint32 x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;  // x0 ... x1 - 1

	bool Empty() const { return x1 <= x0 || y1 <= y0; }
	uint32 Width() const { return x1 - x0; }
	uint32 Height() const { return y1 - y0; }

	void Add(uint32 x, uint32 y)
	{
		x0 = std::min(x0, x);
		y0 = std::min(y0, y);
		x1 = std::max(x1, x + 1);
		y1 = std::max(y1, y + 1);
	}

	void Add(const Area& other)
	{
		if (other.Empty())
			return;
		x0 = std::min(x0, other.x0);
		y0 = std::min(y0, other.y0);
		x1 = std::max(x1, other.x1);
		y1 = std::max(y1, other.y1);
	}
};

using Picture = std::vector<uint32>;

struct Screen {
	uint32 width = 0;
	uint32 height = 0;
};

// How a frame's pixels become picture values.
class PictureMaker {
public:
	PictureMaker(const GifSettings& settings, const ColorMapper* globalMapper, bool composed) :
		fSettings(settings),
		fMapper(globalMapper),
		fComposed(composed)
	{
	}

	// The picture of a frame, from the picture before it. With a global
	// palette the frame's pixels are mapped by the row encoder first, as a
	// single image's are (dithered when the settings say so, transparency
	// and unknown modes alike). B_OK or B_NO_MEMORY.
	status_t Make(const Screen& screen, const Picture& before, const KmedFrameInfo& frame,
		const std::vector<uint8>& pixels, Picture* picture)
	{
		if (fMapper != nullptr) {
			if (status_t status = _MapFrame(frame, pixels); status != B_OK)
				return status;
		}
		if (fComposed)
			std::fill(picture->begin(), picture->end(), 0);
		else
			*picture = before;
		int64 x0 = std::clamp<int64>(frame.left, 0, screen.width);
		int64 y0 = std::clamp<int64>(frame.top, 0, screen.height);
		int64 x1 = std::clamp<int64>(frame.left + frame.width, 0, screen.width);
		int64 y1 = std::clamp<int64>(frame.top + frame.height, 0, screen.height);
		if (x0 >= x1 || y0 >= y1)
			return B_OK;
		for (int64 y = y0; y < y1; y++) {
			size_t at = size_t(y - frame.top) * frame.width + size_t(x0 - frame.left);
			uint32* to = picture->data() + size_t(y) * screen.width;
			for (int64 x = x0; x < x1; x++, at++) {
				uint32 value = fMapper != nullptr ? _ValueOfIndex(fIndices[at])
												  : _ValueOf(pixels.data() + at * 4);
				if (value != 0 || fComposed)
					to[x] = value;
			}
		}
		return B_OK;
	}

private:
	uint32 _ValueOf(const uint8* pixel) const
	{
		if (IsTransparentPixel(fSettings, pixel))
			return 0;
		return kOpaque | uint32(pixel[2]) << 16 | uint32(pixel[1]) << 8 | pixel[0];
	}

	uint32 _ValueOfIndex(uint8 index) const
	{
		return IsKnownTransparency(fSettings.transparency)
				&& Transparency(fSettings.transparency) != Transparency::None
				&& index == fMapper->fTransparentIndex
			? 0
			: kOpaque | index;
	}

	// The frame's indices into fIndices, row groups at a time.
	status_t _MapFrame(const KmedFrameInfo& frame, const std::vector<uint8>& pixels)
	{
		RowEncoder encoder(fSettings, *fMapper, frame.width);
		if (encoder.Allocate() != B_OK)
			return B_NO_MEMORY;
		try {
			fIndices.resize(size_t(frame.width) * frame.height);
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		const size_t rowBytes = size_t(frame.width) * 4;
		for (uint32 y = 0; y < frame.height; y += kRowGroup) {
			uint32 count = std::min(kRowGroup, frame.height - y);
			encoder.EncodeRows(pixels.data() + y * rowBytes, rowBytes,
				fIndices.data() + size_t(y) * frame.width, count);
		}
		return B_OK;
	}

	const GifSettings& fSettings;
	const ColorMapper* fMapper;
	bool fComposed;
	std::vector<uint8> fIndices;  // the frame's, with a global palette
};

// Where picture differs from base.
inline Area ChangedArea(const Screen& screen, const Picture& picture, const Picture& base)
{
	Area area;
	for (uint32 y = 0; y < screen.height; y++) {
		const uint32* row = picture.data() + size_t(y) * screen.width;
		const uint32* below = base.data() + size_t(y) * screen.width;
		for (uint32 x = 0; x < screen.width; x++) {
			if (row[x] != below[x])
				area.Add(x, y);
		}
	}
	return area;
}

// Where next is transparent and picture is not: the screen must be cleared
// there after picture.
inline Area ClearedArea(const Screen& screen, const Picture& picture, const Picture& next)
{
	Area area;
	for (size_t i = 0; i < picture.size(); i++) {
		if (next[i] == 0 && picture[i] != 0)
			area.Add(uint32(i % screen.width), uint32(i / screen.width));
	}
	return area;
}

#endif
