// The web-safe indices of a row of pixels, computed instead of looked up.
//
// kWebSafeIndexMap is a function of the colour address alone, simple enough
// to be worked out per pixel: the address's five-bit channels widened to
// eight bits (with the low bits the map has always borrowed from the other
// channels, see WebSafePalette.cpp), each widened channel's nearest level
// (v + 25) / 51, and 36 r + 6 g + b. Worked out on eight pixels at a time,
// that is quicker than reading the map once per pixel, and it is the map's
// answer for every colour (the test compares all 2^24).
#ifndef WEB_SAFE_ROW_MAPPING_H
#define WEB_SAFE_ROW_MAPPING_H

#include "SupportDefs.h"

// indices[x] = kWebSafeIndexMap[ColorAddress(red, green, blue)] of pixel x
// of pixels (blue, green, red, alpha bytes), x from 0 to count - 1.
void MapWebSafeRow(const uint8* pixels, uint8* indices, uint32 count);

#endif
