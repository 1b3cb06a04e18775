// Fixtures for the encoder tests: bitmap streams built from a readable
// description, and GIF files read back with giflib itself.
#ifndef GIF_ENCODE_SUPPORT_H
#define GIF_ENCODE_SUPPORT_H

#include <optional>
#include <string>
#include <vector>

#include "Message.h"
#include "SupportDefs.h"

struct Rgba {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha = 255;
};

// A bitmap stream: the header for bounds (0, 0, width - 1, height - 1) and the
// pixels row by row. rowBytes 0 means 4 x width; extra row bytes are 0xEE.
std::vector<uint8> MakeBits(uint32 width, uint32 height, const std::vector<Rgba>& pixels,
	uint32 colorSpace = 0x2008, uint32 rowBytes = 0);

// width x height pixels of one colour.
std::vector<Rgba> Fill(uint32 width, uint32 height, Rgba color);

// Only a header, every field given.
std::vector<uint8> MakeBitsHeader(float left, float top, float right, float bottom, uint32 rowBytes,
	uint32 colorSpace, uint32 dataSize);

// What giflib's DGifSlurp reads from a file (rows come de-interlaced).
struct SlurpedGif {
	int error = 0;  // 0 when the file was read
	int width = 0;
	int height = 0;
	int imageCount = 0;
	std::vector<Rgba> colors;  // the global colour table (alpha 255)
	bool interlaced = false;
	int imageWidth = 0;
	int imageHeight = 0;
	bool hasControl = false;
	std::vector<uint8> control;  // the graphic control block's 4 bytes
	std::vector<std::vector<uint8>> rows;  // the first image's indices
};
SlurpedGif SlurpGif(const std::vector<uint8>& bytes);

// The first image's rows in the order they are stored in the file, read with
// giflib's sequential calls.
std::vector<std::vector<uint8>> StoredRows(const std::vector<uint8>& bytes);

// Rows as text: indices separated by blanks, one row per line.
std::string IndexGrid(const std::vector<std::vector<uint8>>& rows);

// An ioExtension with the keys that are given.
struct Overrides {
	std::optional<int32> palette = std::nullopt;
	std::optional<int32> transparency = std::nullopt;
	std::optional<int32> threshold = std::nullopt;
	std::optional<bool> dither = std::nullopt;
	std::optional<bool> interlace = std::nullopt;
	std::optional<Rgba> chromakey = std::nullopt;
};
BMessage MakeExtension(const Overrides& overrides);

#endif
