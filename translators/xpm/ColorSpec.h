// One XPM colour-table string: the pixel code (the first cpp characters),
// then key and value pairs of which only the first counts.
//
//   "<code> c #RRGGBB"        also #RRRRGGGGBBBB (the high two digits count)
//   "<code> c None"           any value starting "none" or "transparent",
//                             any case: transparent white
//   "<code> c dark slate gray" a name of the X11 colour database, exact case;
//                             unknown names give opaque black
// The keys c, g, m and s are treated alike.
#ifndef COLOR_SPEC_H
#define COLOR_SPEC_H

#include <cstddef>

#include "GraphicsDefs.h"

// Parses text[0, length), which holds no NUL, with codes of cpp characters.
// Returns B_OK with *color set, or B_ILLEGAL_DATA (nothing stored) for a line
// shorter than cpp, a line with no key after the code, a key other than c, g,
// m or s, or a "#" value with other than 6 or 12 hexadecimal digits.
status_t ParseColorLine(const char* text, size_t length, size_t cpp, rgb_color* color);

#endif
