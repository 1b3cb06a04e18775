// Small helpers for writing JSON lines.
#ifndef JSON_H
#define JSON_H

#include <string>

// A JSON string literal, quotes included.
std::string JsonString(const std::string& text);

// A float as JSON: "1.0" for whole numbers, else the shortest "%g" form that
// reads back as the same float.
std::string JsonFloat(float value);

#endif
