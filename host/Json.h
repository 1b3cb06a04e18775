// Small helpers for writing JSON lines.
#ifndef JSON_H
#define JSON_H

#include <string>

// A JSON string literal, quotes included, valid for any bytes: well-formed
// UTF-8 passes as it is, control characters are escaped, and each byte that
// is not part of well-formed UTF-8 is written as the character of the same
// number (byte 0xE9 alone becomes "\u00e9"), so a file name in another
// encoding still gives a line every JSON parser reads.
std::string JsonString(const std::string& text);

// A float as JSON: "1.0" for whole numbers, else the shortest "%g" form that
// reads back as the same float.
std::string JsonFloat(float value);

#endif
