// What Identify learns of a PNG stream without decoding it: the signature,
// the IHDR chunk (checked whole: length, CRC, sizes, colour type and bit
// depth, methods) and, on request, the chunks up to the image data.
#ifndef PNG_HEADER_H
#define PNG_HEADER_H

#include "DataIO.h"
#include "Message.h"

struct PngHeader {
	uint32 width = 0;
	uint32 height = 0;
	uint8 bitDepth = 0;
	uint8 colorType = 0;
	bool interlaced = false;
};

// The colour type's name as identify details give it: "grey", "rgb",
// "palette", "grey+alpha" or "rgba".
const char* PngColorTypeName(uint8 colorType);

// Reads 8 bytes at the stream's position. B_OK when they are the PNG
// signature, B_NO_TRANSLATOR when they are not (or fewer came), or the
// stream's negative status.
status_t ReadPngSignature(BPositionIO* source);

// Reads and checks the IHDR chunk that must follow the signature. B_OK with
// *header filled, the stream's negative status, or B_ILLEGAL_DATA.
status_t ReadPngHeader(BPositionIO* source, PngHeader* header);

// The claimed size against what a translation can make: at most
// B_TRANSLATION_MAX_PIXELS of settings (when set; the key is then added as
// B_TRANSLATION_LIMIT_EXCEEDED) and 4 x width x height within the 32 bits of
// a bitmap stream's dataSize. B_OK, B_LIMIT_REACHED (over the limit) or
// B_NO_MEMORY (beyond 32 bits).
status_t CheckPixelLimit(uint32 width, uint32 height, BMessage* settings);

// Adds the identification details of a PNG whose IHDR was just read (the
// stream stands after it): size, colour type, bit depth, interlace, one
// frame, and from the chunks before the image data the palette's entry count
// and whether a tRNS chunk or an alpha channel makes it transparent.
void AddPngDetails(BPositionIO* source, const PngHeader& header, BMessage* message);

#endif
