// The lossy LZW coder of a GIF image's data. It writes codes by the rules of
// GifLzwEncoder (the same code widths, the same clear code at a full table,
// the same sub-blocks through the same output function), so any decoder
// reads its data, but while it follows a code of its table it also takes a
// longer entry whose next pixel is not the image's own but a colour within
// the allowed error of it. The pixel that entry holds is what a decoder
// shows, and it is written back into the row passed, so the caller knows
// the picture it has drawn (the next frame of an animation is drawn on it).
//
// The error of a pixel is the distance, in the image table's red, green and
// blue, between the colour of its index and the colour it becomes: the sum
// of the squares of the three differences. A pixel becomes another only when
// that is at most (level x 19/50)^2 (the reach rounded down), level being the
// "lossy" setting 1 ... 200: lossy 80 lets a pixel stray by 30 along one
// axis, or by about 17 on each of the three; 200 by 76. (That scale gives
// about the quality gifsicle's --lossy gives at the same number on a photo,
// a little better at a smaller size: bench/bench-gif-lossy.sh.) The
// transparent index (where the image has one) is never taken for a colour
// nor a colour for it: a transparent pixel shows what lies below, which the
// coder does not know.
//
// Which entry: of the entries that follow the held code and lie within the
// error, the (at most four) nearest are each followed greedily over the next
// twelve pixels of the row (the entry of the pixel itself, else the
// nearest), and the one that leads furthest is taken; of those that lead as
// far, the nearest. A code that follows no further ends and the pixel
// starts the next, as it is. Each step looks at the entries that follow one
// code, at most 256, four times twelve times at most: the time is linear in
// the pixels.
#ifndef GIF_LOSSY_ENCODER_H
#define GIF_LOSSY_ENCODER_H

#include <cstddef>

#include <gif_lib.h>

#include "GifLzwEncoder.h"
#include "SupportDefs.h"

constexpr int32 kMaxLossy = 200;

// The largest error (sum of the squared differences of red, green and blue)
// a pixel may take at the level, 0 for 0 and below.
constexpr uint32 LossyAllowedError(int32 lossy)
{
	const uint32 reach = lossy <= 0 ? 0 : uint32(lossy > kMaxLossy ? kMaxLossy : lossy) * 19 / 50;
	return reach * reach;
}

class GifLossyEncoder : private GifCodeWriter {
public:
	using WriteFunction = GifCodeWriter::WriteFunction;

	GifLossyEncoder() = default;
	GifLossyEncoder(const GifLossyEncoder&) = delete;
	GifLossyEncoder& operator=(const GifLossyEncoder&) = delete;

	// Starts an image as GifLzwEncoder::Start does. colors: the image's
	// table (colorCount entries; indices beyond it count as black);
	// transparentIndex: the image's transparent index, -1 for none; lossy:
	// 1 ... kMaxLossy.
	void Start(int bitsPerPixel, uint64 pixelCount, const GifColorType* colors, int colorCount,
		int transparentIndex, int32 lossy, WriteFunction write, void* context);

	// Codes count pixels, each replaced in place by the index a decoder
	// shows. Returns as GifLzwEncoder::PutPixels does.
	int PutPixels(uint8* pixels, size_t count);

	uint64 Remaining() const { return fRemaining; }

private:
	static constexpr uint32 kCodes = 4096;
	static constexpr uint16 kNone = 0xFFFF;

	void _ClearTable();
	uint32 _Error(uint32 a, uint32 b) const;
	uint32 _Follow(uint32 code, uint32 pixel, uint32* error) const;
	uint32 _Choose(uint32 code, const uint8* pixels, size_t at, size_t count) const;
	static constexpr uint32 kLookCandidates = 4;
	static constexpr size_t kLookAhead = 12;

	uint32 fCurrent = kNone;  // the held code; kNone before the first pixel
	uint32 fAllowed = 0;  // the largest error taken
	int fTransparent = -1;
	// The table as a tree: each code's first following entry, the next entry
	// after the same code, and the pixel the entry adds.
	uint16 fFirstChild[kCodes];
	uint16 fNextSibling[kCodes];
	uint8 fPixel[kCodes];
	// The table's colours, indices 0 ... 255.
	uint8 fRed[256];
	uint8 fGreen[256];
	uint8 fBlue[256];
};

#endif
