// Animated PNG files put together chunk by chunk for the tests, so that a
// test can make any file a writer could (every dispose and blend, a default
// image that is no frame, a palette) or a broken one (a chunk changed,
// dropped or moved), and the peer that judges them: Pillow.
#ifndef APNG_TEST_SUPPORT_H
#define APNG_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "SupportDefs.h"
#include "TestFiles.h"

struct ApngTestFrame {
	uint32 width;
	uint32 height;
	uint32 left = 0;
	uint32 top = 0;
	uint16 delayNumerator = 10;
	uint16 delayDenominator = 100;
	uint8 dispose = 0;  // 0 none, 1 background, 2 previous
	uint8 blend = 0;  // 0 source, 1 over
	std::vector<uint8> rows;  // packed rows of the file's colour type, no filter bytes
};

struct ApngTestChunk {
	std::string type;
	std::vector<uint8> data;
	bool goodCrc = true;
};

struct ApngTestImage {
	uint32 width = 0;
	uint32 height = 0;
	uint8 colorType = 6;
	uint8 depth = 8;
	uint32 plays = 0;
	std::vector<uint8> palette;  // PLTE's data
	std::vector<uint8> transparency;  // tRNS's data
	// A default image that is no frame (rows of the whole canvas), when
	// not empty; else the first frame is the IDAT image.
	std::vector<uint8> hiddenDefault;
	std::vector<ApngTestFrame> frames;
};

// The chunks of the file after the signature, in order, IEND last; the
// sequence numbers counted over fcTL and fdAT.
std::vector<ApngTestChunk> ApngChunks(const ApngTestImage& image);
// The signature and the chunks, each with its CRC (broken when told).
std::vector<uint8> ApngBytes(const std::vector<ApngTestChunk>& chunks);

// 4 x width x height bytes of red, green, blue, alpha as rows of colour
// type 6.
std::vector<uint8> RgbaRows(const std::vector<uint32>& pixels);

// Pillow (tests/png/apng_frames.py): "info" gives "FRAMES PLAYS MS MS ...",
// "same" whether the frames of apng are the pictures of the files given; its
// exit status, and its standard output with standard error joined to it.
CommandResult PillowApng(const std::string& command, const std::string& apng,
	const std::vector<std::string>& pictures = {});

#endif
