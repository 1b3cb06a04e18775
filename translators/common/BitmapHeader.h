// The add-on frame's side of the bitmap stream: writing and reading its
// header on a stream, the bounds and size checks, and the bitmap-stream test
// of Identify. The header's layout and codec are the platform's
// (BitmapStreamFormat.h).
#ifndef BITMAP_HEADER_H
#define BITMAP_HEADER_H

#include "BitmapStreamFormat.h"
#include "DataIO.h"
#include "TranslatorFormats.h"

// Pixel size of a bitmap, from its bounds.
struct BitmapExtent {
	uint32 width = 0;
	uint32 height = 0;
};

// Hands the 32 bytes to one Write; returns B_OK or the Write's negative status.
status_t WriteBitmapHeader(BPositionIO* destination, const BitmapHeader& header);

// Seeks to position 0 and reads 32 bytes. Returns the number of bytes read
// (0 to 32) or the stream's negative status; *header is filled only when all
// 32 came.
ssize_t ReadBitmapHeader(BPositionIO* source, BitmapHeader* header);

// The bounds and size checks of the bitmap-stream test: the bounds in order
// (a NaN fails), 4 * W and H * rowBytes within 32 bits, rowBytes >= 4 * W and
// dataSize >= H * rowBytes. Returns B_OK with the extent, or B_ILLEGAL_DATA.
status_t CheckBitmapHeader(const BitmapHeader& header, BitmapExtent* extent);

// Notified at the steps of the bitmap-stream test (for an add-on's
// diagnostics); the defaults do nothing.
class BitmapTestObserver {
public:
	virtual ~BitmapTestObserver() = default;
	// The header was read whole and its magic is 'bits'.
	virtual void HeaderAccepted(const BitmapHeader&) { }
	virtual void ColorSpaceRefused(uint32) { }
	virtual void Identified(const translator_info&) { }
};

// The bitmap-stream test of Identify: reads the header from position 0 and,
// when the stream is a bitmap this frame handles, fills outInfo from bitsRow
// (name "<row name>, type <colorSpace>") and returns B_OK. Otherwise returns
// the read's negative status, B_NO_TRANSLATOR or B_ILLEGAL_DATA and leaves
// outInfo as it was.
status_t IdentifyBitmapStream(BPositionIO* source, const translation_format& bitsRow,
	translator_info* outInfo, BitmapTestObserver* observer = nullptr);

#endif
