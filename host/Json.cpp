#include "Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string JsonString(const std::string& text)
{
	std::string out = "\"";
	for (unsigned char c : text) {
		switch (c) {
			case '"': out += "\\\""; break;
			case '\\': out += "\\\\"; break;
			case '\n': out += "\\n"; break;
			case '\t': out += "\\t"; break;
			case '\r': out += "\\r"; break;
			default:
				if (c < 0x20) {
					char escape[8];
					snprintf(escape, sizeof(escape), "\\u%04x", c);
					out += escape;
				} else {
					out += char(c);
				}
		}
	}
	return out + "\"";
}

std::string JsonFloat(float value)
{
	if (!std::isfinite(value))
		return "null";
	char text[32];
	if (value == std::floor(value) && std::fabs(value) < 1e9f) {
		snprintf(text, sizeof(text), "%.1f", double(value));
		return text;
	}
	for (int precision = 6; precision <= 9; precision++) {
		snprintf(text, sizeof(text), "%.*g", precision, double(value));
		if (strtof(text, nullptr) == value)
			break;
	}
	return text;
}
