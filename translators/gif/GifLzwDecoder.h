// Our own decoder of a GIF image's LZW data, for data it can prove well
// formed; giflib decodes everything else (see GifImageReader).
//
// It reads the data as giflib's DGifGetLine reads it: a sub-block's count
// byte in one read and its bytes in the next, a block only when a code needs
// a byte of it, and after the image's last pixel the blocks that are left,
// up to the empty block that ends them. So the reads it makes are the reads
// giflib would make, one for one, and giflib can be handed their results
// again should the data turn out to be more than this decoder takes on.
//
// Well formed here: the first code, and the first after each clear code, is
// a colour (the opening clear code that coders write may be left out); every
// other code before the image's last pixel is a colour, a clear code, a code
// of the table, or the code the table is about to get; once the table is
// full (4096 codes) codes add nothing until a clear code; the end code and
// the empty block come no sooner than the last pixel, and every read gives
// all it was asked for. Anything else is an anomaly: the decoder
// stops and says so, and what it has decoded up to there is what giflib
// decodes too.
#ifndef GIF_LZW_DECODER_H
#define GIF_LZW_DECODER_H

#include <cstddef>

#include "SupportDefs.h"

class GifLzwDecoder {
public:
	// Where the bytes come from: returns the count read (less, or negative,
	// when the data ends or fails), as giflib's input functions do.
	using ReadFunction = int (*)(void* context, uint8* buffer, int length);

	GifLzwDecoder() = default;
	GifLzwDecoder(const GifLzwDecoder&) = delete;
	GifLzwDecoder& operator=(const GifLzwDecoder&) = delete;

	// True for the code sizes the decoder takes on (2 ... 8).
	static bool Takes(int codeSize) { return codeSize >= 2 && codeSize <= 8; }

	// Starts the data of an image of pixelCount pixels (at least one) after
	// its code size byte.
	void Start(int codeSize, uint64 pixelCount, ReadFunction read, void* context);

	// Decodes the next count pixels into row (no more than the image has
	// left). False on an anomaly: the decoder is then spent.
	bool DecodeRow(uint8* row, uint32 count);

	// Passes over the image's pixels that are left, checking their codes as
	// DecodeRow would but spelling none, and reads the rest of its data.
	// False on an anomaly: the decoder is then spent.
	bool SkipRest();

	// Bytes a row buffer handed to DecodeRow must have past its count: the
	// decoder stores 8 bytes at a time.
	static constexpr size_t kRowSlack = 8;

private:
	struct Loop;
	enum class Uncommon;

	bool _Read(uint8* buffer, int length);
	Uncommon _Uncommon(Loop& loop, uint32 code);
	bool _NextBlock();
	// Takes bytes into the bit buffer until it holds width bits. False when
	// the data fails or ends.
	bool _Fill(uint64& bits, uint32& bitCount, uint32 width);
	bool _SkipBlocks();
	// Writes the string of code into out, its length bytes, back to front;
	// may store up to 7 bytes past them.
	void _Spell(uint32 code, uint8* out, uint32 length) const;

	ReadFunction fRead = nullptr;
	void* fContext = nullptr;
	uint64 fRemaining = 0;
	bool fFailed = false;
	uint32 fClearCode = 0;
	uint32 fCodeSize = 0;
	uint32 fWidth = 0;
	uint32 fNextFree = 0;
	uint32 fPrevious = 0;  // the last code, kNone at the start and after a clear code
	uint64 fBits = 0;
	uint32 fBitCount = 0;
	uint32 fBlockSize = 0;
	uint32 fBlockPosition = 0;
	// A string the last row had no room for: its bytes from fLeftStart on.
	uint32 fLeftStart = 0;
	uint32 fLeftEnd = 0;
	uint8 fBlock[256 + 8];
	uint8 fLeft[4096 + kRowSlack];
	// The table: a code's string is the string of its head (a code whose
	// length is a multiple of 8, or none) and then its tail, the last
	// 1 ... 8 bytes (the length less one, mod 8, plus one), first byte
	// lowest; the tail's other bytes are zero.
	uint64 fTail[4096];
	uint16 fHead[4096];
	uint16 fLength[4096];
	uint8 fFirst[4096];
};

#endif
