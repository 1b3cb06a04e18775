// The code-writing half of the GIF LZW coders (GifLzwEncoder and
// GifLossyEncoder): the code widths, the bits packed into bytes, and the
// bytes written in sub-blocks through giflib's kind of output function. It
// knows nothing of the table; a coder keeps that and calls these as it
// emits codes.
//
// The codes start one bit wider than the image's code size and grow a bit
// when the next free code reaches the width's limit, checked after each code
// goes out. The data starts with a clear code; at the end the last code and
// the end code go out, the bits are flushed whole bytes at a time, and the
// waiting bytes go out as full sub-blocks, a part block and the empty block
// that ends the data, each in one write.
#ifndef GIF_CODE_WRITER_H
#define GIF_CODE_WRITER_H

#include <cstddef>

#include "SupportDefs.h"

class GifCodeWriter {
public:
	// Where the bytes go: returns the count written (less, or negative, on
	// failure), as giflib's output functions do.
	using WriteFunction = int (*)(void* context, const uint8* buffer, int length);

protected:
	// A sub-block's data bytes.
	static constexpr uint32 kBlockData = 255;
	// Room for the waiting bytes: the exact coder lets 4096 wait and then
	// the codes of a pixel run (4 bytes at a time) past them.
	static constexpr uint32 kPendingRoom = 4096 + 64;

	GifCodeWriter() = default;
	GifCodeWriter(const GifCodeWriter&) = delete;
	GifCodeWriter& operator=(const GifCodeWriter&) = delete;

	// Whether count pixels are to be coded (then counted off the image's);
	// when not, *status is what PutPixels returns: 0 for no pixels, else
	// E_GIF_ERR_DISK_IS_FULL after a failed write or E_GIF_ERR_DATA_TOO_BIG
	// for more pixels than the image has left.
	bool _AdmitPixels(size_t count, int* status);
	// The state of an image's data of pixelCount pixels whose table has
	// bitsPerPixel bits, with the clear code in the bit buffer.
	void _StartCodes(int bitsPerPixel, uint64 pixelCount, WriteFunction write, void* context);
	// Moves the whole bytes of the bit buffer to the waiting bytes.
	void _TakeBytes();
	// One code of the current width, its whole bytes waiting, and the width
	// grown when the next free code has reached its limit.
	void _PutCode(uint32 code);
	bool _Write(const uint8* buffer, int length);
	// Writes the waiting blocks that a byte follows; with all, every waiting
	// byte, the last block part-filled. False when a write failed.
	bool _WriteBlocks(bool all = false);
	// The last code and the end code, and everything out.
	bool _FinishCodes(uint32 lastCode);

	WriteFunction fWrite = nullptr;
	void* fContext = nullptr;
	uint64 fRemaining = 0;
	bool fFailed = false;
	uint8 fMask = 0xFF;
	uint32 fCodeSize = 0;
	uint32 fClearCode = 0;
	uint32 fRunningBits = 0;
	uint32 fRunningCode = 0;
	uint32 fMaxCode = 0;
	uint64 fBits = 0;
	uint32 fBitCount = 0;
	uint32 fPendingCount = 0;
	uint8 fPending[kPendingRoom];
};

// Inline: the lossy coder puts every code through these, the exact coder
// takes the bytes at the end of each row.
inline void GifCodeWriter::_TakeBytes()
{
	while (fBitCount >= 8) {
		fPending[fPendingCount++] = uint8(fBits);
		fBits >>= 8;
		fBitCount -= 8;
	}
}

inline void GifCodeWriter::_PutCode(uint32 code)
{
	fBits |= uint64(code) << fBitCount;
	fBitCount += fRunningBits;
	_TakeBytes();
	if (fRunningCode >= fMaxCode && fRunningBits < 12)
		fMaxCode = 1u << ++fRunningBits;
}

#endif
