// The bitmap stream ('bits'): a 32-byte header, then the pixel rows.
//
//   offset  size  field       stored big-endian
//   0       4     magic       'bits' (62 69 74 73)
//   4       4     left        float32 bounds, inclusive edges
//   8       4     top
//   12      4     right
//   16      4     bottom
//   20      4     rowBytes    bytes from one row to the next
//   24      4     colorSpace  B_RGB32 (0x0008) or B_RGBA32 (0x2008)
//   28      4     dataSize    pixel bytes that follow
//
// Pixels are 4 bytes each, in the order blue, green, red, alpha; alpha 255 is
// opaque. The add-ons write rowBytes = 4 * width and B_RGBA32.
#ifndef BITMAP_HEADER_H
#define BITMAP_HEADER_H

#include "DataIO.h"
#include "TranslatorFormats.h"

struct BitmapHeader {
	uint32 magic = 0;
	float left = 0;
	float top = 0;
	float right = 0;
	float bottom = 0;
	uint32 rowBytes = 0;
	uint32 colorSpace = 0;
	uint32 dataSize = 0;
};

constexpr size_t kBitmapHeaderSize = 32;

// Pixel size of a bitmap, from its bounds.
struct BitmapExtent {
	uint32 width = 0;
	uint32 height = 0;
};

// The header the add-ons write for a width x height image at (left, top).
// The caller has checked that 4 * width * height fits in 32 bits.
BitmapHeader MakeBitmapHeader(uint32 width, uint32 height, int32 left = 0, int32 top = 0);

// Converts to and from the 32 stored bytes.
void EncodeBitmapHeader(const BitmapHeader& header, uint8 bytes[kBitmapHeaderSize]);
BitmapHeader DecodeBitmapHeader(const uint8 bytes[kBitmapHeaderSize]);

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
	virtual void HeaderAccepted(const BitmapHeader&) {}
	virtual void ColorSpaceRefused(uint32) {}
	virtual void Identified(const translator_info&) {}
};

// The bitmap-stream test of Identify: reads the header from position 0 and,
// when the stream is a bitmap this frame handles, fills outInfo from bitsRow
// (name "<row name>, type <colorSpace>") and returns B_OK. Otherwise returns
// the read's negative status, B_NO_TRANSLATOR or B_ILLEGAL_DATA and leaves
// outInfo as it was.
status_t IdentifyBitmapStream(BPositionIO* source, const translation_format& bitsRow,
	translator_info* outInfo, BitmapTestObserver* observer = nullptr);

#endif
