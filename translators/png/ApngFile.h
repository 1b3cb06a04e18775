// An animated PNG as its chunks hold it, read whole before any pixel is
// decoded: the IHDR, the PLTE and tRNS that every frame shares, the acTL
// (frame count and plays), and per frame its fcTL and its zlib data (the
// IDAT chunks, or the fdAT chunks without their sequence numbers). A PNG
// without an acTL before its image data is one frame, the IDAT image over
// the whole canvas.
//
// Every rule a viewer relies on is checked here, so the decoder and the
// compositor can trust what they get: sequence numbers count up from 0 over
// the fcTL and fdAT chunks; each frame lies inside the canvas and has data;
// the first fcTL before the IDAT covers the whole canvas; dispose and blend
// are known values; the frames found are the frames the acTL claims.
#ifndef APNG_FILE_H
#define APNG_FILE_H

#include <vector>

#include "DataIO.h"
#include "Message.h"
#include "PngHeader.h"

// fcTL's dispose_op and blend_op values.
enum : uint8 {
	kApngDisposeNone = 0,
	kApngDisposeBackground = 1,
	kApngDisposePrevious = 2,
	kApngBlendSource = 0,
	kApngBlendOver = 1,
};

struct ApngFrameControl {
	uint32 width = 0;
	uint32 height = 0;
	uint32 left = 0;
	uint32 top = 0;
	uint16 delayNumerator = 0;
	uint16 delayDenominator = 0;
	uint8 dispose = kApngDisposeNone;
	uint8 blend = kApngBlendSource;
};

struct ApngFrame {
	ApngFrameControl control;
	std::vector<uint8> data;  // the frame's zlib stream, its chunks joined
};

struct ApngFile {
	PngHeader header;
	std::vector<uint8> palette;  // PLTE's data, empty without one
	std::vector<uint8> transparency;  // tRNS's data, empty without one
	bool animated = false;  // an acTL came before the image data
	uint32 plays = 0;  // acTL's num_plays: 0 forever
	// The IDAT image is the first frame (its fcTL came before it); else it
	// is the image of viewers that do not animate, and no frame.
	bool defaultImageIsFrame = true;
	std::vector<ApngFrame> frames;
};

// A frame's delay in hundredths of a second, rounded: numerator over the
// denominator seconds, a denominator of 0 meaning 100.
uint32 ApngDelayHundredths(const ApngFrameControl& control);

// Reads the PNG from the stream's position (the signature first). Before
// anything is allocated for pixels or frames, the canvas is checked against
// the pixel limit and the acTL's frame count against the frame limit of
// settings. B_OK with *file filled; the stream's negative status;
// B_ILLEGAL_DATA for data that is no PNG, is cut short before the last
// frame's data, or breaks a rule above; B_LIMIT_REACHED (the limit named in
// B_TRANSLATION_LIMIT_EXCEEDED) or B_NO_MEMORY.
status_t ReadApngFile(BPositionIO* source, BMessage* settings, ApngFile* file);

// What identify tells of an animation, from the chunk headers alone (no
// data but the acTL's and the fcTLs' is read), the stream standing after
// the IHDR: whether an acTL comes before the image data, its frame count
// and plays, and with withDuration the delays of the frames added up (the
// walk goes on to the IEND). False for a still PNG or a file that cannot
// tell; the stream is left anywhere.
struct ApngSummary {
	uint32 frames = 0;
	uint32 plays = 0;
	uint64 durationMs = 0;
};
bool ReadApngSummary(BPositionIO* source, bool withDuration, ApngSummary* summary);

#endif
