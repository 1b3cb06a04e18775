// Colours, colour spaces and the system colour map.
#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include "SupportDefs.h"

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;
};
static_assert(sizeof(rgb_color) == 4);

// The system colour map: an identifier, 256 colours, the inversion map (the
// index of the colour nearest to each entry's complement) and the index map,
// 32768 entries addressed by the 15-bit colour address
// ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3), each holding the
// nearest opaque palette entry.
struct color_map {
	int32 id;
	rgb_color color_list[256];
	uint8 inversion_map[256];
	uint8 index_map[32768];
};

// The system palette of this platform:
//   0 ... 215  the 6 x 6 x 6 colour cube, index 36 r + 6 g + b for the levels
//              0, 51, 102, 153, 204, 255 (entry 0 black, entry 215 white);
//   216 ... 254 grey levels that the cube lacks: between each pair of
//              neighbouring cube greys, 8 (the last pair 7) evenly spaced
//              levels low + 51 k / 9 (or / 8), so no grey appears twice;
//   255        B_TRANSPARENT_8_BIT, the colour (255, 255, 255) with alpha 0.
// The index map never yields the transparent index. Nearest means the least
// squared distance 2 dr^2 + 4 dg^2 + 2 db^2 to the cell's centre colour
// (channel value (c << 3) | 4); ties go to the lower index.
const color_map* system_colors();

enum {
	B_TRANSPARENT_8_BIT = 0xff,
};

extern const rgb_color B_TRANSPARENT_COLOR;

enum color_space : uint32 {
	B_NO_COLOR_SPACE = 0x0000,
	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008,
	B_CMAP8 = 0x0004,
};

#endif
