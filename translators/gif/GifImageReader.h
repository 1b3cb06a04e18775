// Reads a GIF record by record with giflib's sequential calls, handing over
// each image with what the extension blocks before it said about it.
//
// Order of calls:
//   1. Open(stream): the signature, the screen descriptor and the global
//      colour map are read; the screen getters are valid from here on.
//   2. NextImage(&image, &found): reads extension records up to the next
//      image descriptor (found true, image filled) or the trailer (found
//      false: the file is complete).
//   3. ReadRow(&row), image.height times: each gives image.width colour
//      indices of the next row in stored order (see GifRowOrder for where an
//      interlaced row belongs). Rows left unread are skipped by the next
//      NextImage.
//   4. Back to 2.
// Every failure returns its status, already mapped from giflib's code (see
// GifErrors.h); the reader is then spent.
//
// Nothing is held per image beyond the current one: giflib's own copy of
// every descriptor is dropped as it is made, so memory stays flat however
// many images a file holds.
//
// The rows come from our own LZW decoder (GifLzwDecoder.h) while the data
// is well formed, else from giflib's DGifGetLine: at the first anomaly
// giflib decodes the image again from its start, its reads answered from
// the log of what the decoder read (the same reads it would have made
// itself, GifStreamAdapters.h), the rows already handed over dropped, and
// goes on from there. The rows, statuses and reads are thus giflib's; the
// log holds the image's data read so far (never more than the file has).
#ifndef GIF_IMAGE_READER_H
#define GIF_IMAGE_READER_H

#include <vector>

#include "DataIO.h"
#include "GifLzwDecoder.h"
#include "GifPalette.h"
#include "GifStreamAdapters.h"

// A frame's delay when no graphic control block gives one, in hundredths of
// a second.
constexpr uint16 kDefaultFrameDelay = 100;

// What the graphic control blocks (label 0xF9) before an image said. Each
// block with at least 4 data bytes (packed flags, delay low, delay high,
// transparent index) sets the delay; one with bit 0 of its flags set also
// sets the transparent index. Later blocks replace earlier ones.
struct GifImageControl {
	int transparentIndex = kNoTransparentIndex;
	uint16 delay = kDefaultFrameDelay;
	uint8 disposal = 0;  // bits 2-4 of the flags, as stored (0 ... 7)
};

// No loop block (an application extension "NETSCAPE2.0" or "ANIMEXTS1.0"
// whose first sub-block is 1, count low, count high) has been read.
constexpr int32 kNoLoopCount = -1;

struct GifImage {
	uint32 index = 0;  // 0 for the first image of the file
	uint32 left = 0;
	uint32 top = 0;
	uint32 width = 0;
	uint32 height = 0;
	bool interlaced = false;
	// The image's own colour map, else the global one, else null. Valid
	// until the next NextImage.
	const ColorMapObject* colorMap = nullptr;
	bool hasOwnMap = false;
	GifImageControl control;
};

// How the images of this process were decoded: by our own decoder to their
// end, or by giflib from their start (after an anomaly, or for a code size
// our decoder does not take). For tests.
struct GifDecodeCounts {
	uint64 own = 0;
	uint64 giflib = 0;
};
GifDecodeCounts GifDecodeCountsForTesting();

// With false every image goes to giflib from its start, as if our decoder
// were not there: tests and fuzzing set the two ways side by side.
void UseOwnLzwDecoderForTesting(bool use);

class GifImageReader {
public:
	GifImageReader() = default;
	GifImageReader(const GifImageReader&) = delete;
	GifImageReader& operator=(const GifImageReader&) = delete;

	status_t Open(BPositionIO* source);

	uint32 ScreenWidth() const;
	uint32 ScreenHeight() const;
	uint8 BackgroundIndex() const;
	const ColorMapObject* GlobalMap() const;

	status_t NextImage(GifImage* image, bool* found);
	status_t ReadRow(const uint8** row);

	// Images handed over so far.
	uint32 ImageCount() const { return fImageCount; }

	// The loop count of the last loop block read so far (0 forever), or
	// kNoLoopCount.
	int32 LoopCount() const { return fLoopCount; }

private:
	status_t _Failed();
	status_t _ReadExtension(GifImageControl* control);
	// Hands the image to giflib after an anomaly of our decoder.
	status_t _FallBack();

	GifReader fReader;
	uint32 fImageCount = 0;
	int32 fLoopCount = kNoLoopCount;
	uint32 fRowsLeft = 0;
	std::vector<uint8> fRow;
	// Our decoder has the image; the rows it handed over.
	bool fFast = false;
	uint32 fRowsDecoded = 0;
	GifLzwDecoder fDecoder;
};

#endif
