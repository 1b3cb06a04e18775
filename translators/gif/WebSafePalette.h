// The web-safe palette: the 6 x 6 x 6 colour cube of the levels 0, 51, 102,
// 153, 204 and 255, entry 36 r + 6 g + b, and its index map addressed by the
// 15-bit colour address ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3).
// Every entry of the map lies in 0 ... 215. Both are built at compile time;
// tools/gen-websafe-palette.py computes the same tables on its own, for the
// test that compares them.
#ifndef WEB_SAFE_PALETTE_H
#define WEB_SAFE_PALETTE_H

#include "GraphicsDefs.h"

constexpr int32 kWebSafeColorCount = 216;

extern const rgb_color (&kWebSafeColors)[kWebSafeColorCount];
extern const uint8 (&kWebSafeIndexMap)[32768];

#endif
