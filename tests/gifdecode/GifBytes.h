// Builds GIF files byte by byte from a readable description, for fixtures
// that giflib's writer cannot make (malformed ones, empty extensions) and
// for worked examples whose every byte is known.
//
//   GifBytes gif;
//   gif.Screen(2, 1, {{255, 0, 0}, {0, 0, 255}})   // "GIF89a", screen, map
//      .Control(0x01, 10, 3)                         // 21 F9 04 flags delay idx 00
//      .Image(0, 0, 2, 1, {0, 1})                    // 2C ..., LZW data
//      .Trailer();                                   // 3B
#ifndef GIF_BYTES_H
#define GIF_BYTES_H

#include <string>
#include <vector>

#include "SupportDefs.h"

struct Rgb {
	uint8 red;
	uint8 green;
	uint8 blue;
};

struct ImageOptions {
	std::vector<Rgb> localMap;  // empty: none
	bool interlaced = false;  // the raster is given in stored order
};

class GifBytes {
public:
	// Signature and logical screen descriptor; the global map (if any) must
	// have 2, 4, ... 256 entries.
	GifBytes& Screen(uint16 width, uint16 height, const std::vector<Rgb>& globalMap = {},
		uint8 background = 0, const char* signature = "GIF89a");
	// A graphic control extension: 21 F9 04, packed flags, delay (LE),
	// transparent index, 00.
	GifBytes& Control(uint8 flags, uint16 delay, uint8 transparentIndex);
	// A comment extension: 21 FE, the text in one sub-block (none when
	// empty), 00.
	GifBytes& Comment(const std::string& text);
	// An image descriptor and its LZW data for the raster (width x height
	// indices in stored order).
	GifBytes& Image(uint16 left, uint16 top, uint16 width, uint16 height,
		const std::vector<uint8>& raster, const ImageOptions& options = {});
	GifBytes& Trailer();
	GifBytes& Raw(const std::vector<uint8>& bytes);

	const std::vector<uint8>& Bytes() const { return fBytes; }

	// The LZW data of a raster: the minimum code size byte, the sub-blocks
	// and the 00 terminator. Codes are kept at one width by a clear code
	// before the table would grow, which every decoder reads.
	static std::vector<uint8> Lzw(const std::vector<uint8>& raster);

private:
	void _Map(const std::vector<Rgb>& map);
	void _Word(uint16 value);

	std::vector<uint8> fBytes;
};

// The smallest packed-field size code for a map of count entries.
uint8 MapSizeCode(size_t count);

#endif
