#include "Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The length of the well-formed UTF-8 sequence at text[at] (1 to 4), or 0
// when the bytes there are not one: a stray continuation byte, a cut or
// overlong sequence, a surrogate or a code point past U+10FFFF.
size_t Utf8Length(const std::string& text, size_t at)
{
	auto byte = [&](size_t i) { return i < text.size() ? uint8_t(text[i]) : uint8_t(0); };
	uint8_t lead = byte(at);
	auto follows = [&](size_t i, uint8_t low = 0x80, uint8_t high = 0xBF) {
		return byte(at + i) >= low && byte(at + i) <= high;
	};
	if (lead < 0x80)
		return 1;
	if (lead >= 0xC2 && lead <= 0xDF)
		return follows(1) ? 2 : 0;
	if (lead >= 0xE0 && lead <= 0xEF) {
		uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
		uint8_t high = lead == 0xED ? 0x9F : 0xBF;
		return follows(1, low, high) && follows(2) ? 3 : 0;
	}
	if (lead >= 0xF0 && lead <= 0xF4) {
		uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
		uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
		return follows(1, low, high) && follows(2) && follows(3) ? 4 : 0;
	}
	return 0;
}

}  // namespace

std::string JsonString(const std::string& text)
{
	std::string out = "\"";
	for (size_t i = 0; i < text.size();) {
		unsigned char c = uint8_t(text[i]);
		size_t length = Utf8Length(text, i);
		if (length == 0) {
			// A byte that is not UTF-8 (a file name in another encoding)
			// becomes the character of the same number, U+0080 to U+00FF.
			char escape[8];
			snprintf(escape, sizeof(escape), "\\u%04x", c);
			out += escape;
			i++;
			continue;
		}
		if (length > 1) {
			out.append(text, i, length);
			i += length;
			continue;
		}
		i++;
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

JsonObject& JsonObject::AddRaw(const char* key, const std::string& json)
{
	if (!fFields.empty())
		fFields += ",";
	fFields += JsonString(key) + ":" + json;
	return *this;
}

JsonObject& JsonObject::Add(const char* key, const std::string& text)
{
	return AddRaw(key, JsonString(text));
}

JsonObject& JsonObject::Add(const char* key, const char* text)
{
	return AddRaw(key, text != nullptr ? JsonString(text) : std::string("null"));
}

JsonObject& JsonObject::Add(const char* key, int64_t number)
{
	return AddRaw(key, std::to_string(number));
}

JsonObject& JsonObject::AddBool(const char* key, bool value)
{
	return AddRaw(key, value ? "true" : "false");
}

JsonObject& JsonObject::AddFloat(const char* key, float value)
{
	return AddRaw(key, JsonFloat(value));
}
