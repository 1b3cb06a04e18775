// The LZW coder of a GIF image's data, code for code what giflib's
// EGifPutLine writes, and written through the same output function in the
// same pieces: each full sub-block (its count byte and 255 bytes) in one
// write once a byte after it is coded, and at the image's last pixel the
// part block and then the empty block that ends the data, each in one write.
// A row's blocks may go out later within the row than giflib's, never in
// another row, so what a failed write leaves behind, and the row at which it
// is reported, are giflib's too.
//
// The codes: a clear code first; codes start one bit wider than the image's
// code size and grow a bit when the next free code reaches the width's limit,
// checked after each code goes out, so the first code of the new width is
// the one after the code that filled the old; when the next free code
// reaches 4095 the code that found it full is followed by a clear code and
// the table starts again. The last pixel's code is followed by the end code
// and the bits are flushed whole bytes at a time.
//
// With the clear policy kWhenItPays (the optimizer's, never the default) a
// full table is not started again at once: it is kept, adding no codes,
// while the codes it gives cost no more bits a pixel than those of the
// stretch that filled it, measured over windows of kPayWindow pixels, and
// the clear code goes out when a window costs more. A decoder reads either.
//
// Pixels are masked in place to the bits of the code size (2 for a table of
// two colours), as giflib masks the rows it is given.
#ifndef GIF_LZW_ENCODER_H
#define GIF_LZW_ENCODER_H

#include <cstddef>

#include "GifCodeWriter.h"
#include "SupportDefs.h"

class GifLzwEncoder : private GifCodeWriter {
public:
	using WriteFunction = GifCodeWriter::WriteFunction;

	// When the code table starts again.
	enum class ClearPolicy { kWhenFull, kWhenItPays };

	GifLzwEncoder() = default;
	GifLzwEncoder(const GifLzwEncoder&) = delete;
	GifLzwEncoder& operator=(const GifLzwEncoder&) = delete;

	// Starts the data of an image of pixelCount pixels whose colour table has
	// bitsPerPixel bits (1 ... 8); giflib has written the code size byte.
	void Start(int bitsPerPixel, uint64 pixelCount, WriteFunction write, void* context,
		ClearPolicy policy = ClearPolicy::kWhenFull);

	// Codes count pixels. Returns 0, or the giflib code of the failure:
	// E_GIF_ERR_DATA_TOO_BIG for more pixels than the image has left (nothing
	// is coded), E_GIF_ERR_DISK_IS_FULL for a write that failed (the encoder
	// writes nothing more).
	int PutPixels(uint8* pixels, size_t count);

	// Pixels the image has left.
	uint64 Remaining() const { return fRemaining; }

private:
	static constexpr uint32 kTableSlots = 16384;  // a power of two, at least twice the codes
	static constexpr uint32 kSlotShift = 18;  // 32 less the bits of a slot
	static constexpr uint32 kEmpty = 0xFFFFFFFF;
	// Coded bytes wait here until a byte follows a whole block of them; the
	// blocks go out when this many wait.
	static constexpr uint32 kPendingFlush = 4096;
	static_assert(kPendingFlush + 64 <= kPendingRoom);

	void _ClearTable();
	// With kWhenItPays, at a code that found the table full: whether the
	// clear code should go out now (pixel is the position of the pixel
	// after the code, bits the bits written so far).
	bool _TimeToClear(uint64 pixel, uint64 bits);

	// The held code of the pixels seen since the last code went out; kEmpty
	// before the first pixel.
	uint32 fCurrent = kEmpty;
	// Each slot holds (held prefix << 8 | pixel) << 12 | held code (see
	// Held in the .cpp), or kEmpty, which no entry can be: a code is never
	// its own prefix. 64 KiB, wiped at each clear code.
	uint32 fTable[kTableSlots];

	static constexpr uint64 kPayWindow = 4096;
	ClearPolicy fPolicy = ClearPolicy::kWhenFull;
	uint64 fPixelsDone = 0;  // pixels before the current PutPixels call
	uint64 fBitsOut = 0;  // code bits written since Start
	bool fFrozen = false;  // the table is full and kept
	uint64 fSegmentPixel = 0;  // where the table started last
	uint64 fSegmentBits = 0;
	uint64 fFillPixels = 0;  // what the stretch that filled it took
	uint64 fFillBits = 0;
	uint64 fWindowPixel = 0;  // where the current window started
	uint64 fWindowBits = 0;
};

#endif
