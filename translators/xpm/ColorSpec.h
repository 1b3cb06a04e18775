// One XPM colour-table string: the pixel code (the first cpp characters),
// then keys and their values, read as X's own XPM library reads them:
//
//   "<code> c #RRGGBB"         also #RGB, #RRRGGGBBB and #RRRRGGGGBBBB: each
//                              group gives the high bits of its channel
//   "<code> c None"            any value starting "none" or "transparent",
//                              any case: transparent white
//   "<code> c dark slate gray" a name of the X11 colour database, any case;
//                              unknown names give opaque black
//   "<code> s icon m white c red"  several keys: c counts, else g, g4, m;
//                              s only when it is the only key
//
// After the code the line is words separated by blanks; the words c, g, g4,
// m and s start that key's value, and the words up to the next key are the
// value, joined by single blanks.
#ifndef COLOR_SPEC_H
#define COLOR_SPEC_H

#include <cstddef>

#include "GraphicsDefs.h"

// A colour name the database does not hold, as the line gave it (words
// joined by single blanks), cut to the first kMaxShownLength characters.
struct UnknownColorName {
	static constexpr size_t kMaxShownLength = 40;
	bool found = false;
	char text[kMaxShownLength + 1] = {};
};

// Parses text[0, length), which holds no NUL, with codes of cpp characters.
// Returns B_OK with *color set, or B_ILLEGAL_DATA (nothing stored) for a line
// shorter than cpp, a line with no key after the code, a first word that is
// no key, or a "#" value with other than 3, 6, 9 or 12 hexadecimal digits.
// When the colour is a name the database does not hold, *color is opaque
// black and, if unknown is not null, unknown->found is set with the name.
status_t ParseColorLine(const char* text, size_t length, size_t cpp, rgb_color* color,
	UnknownColorName* unknown = nullptr);

#endif
