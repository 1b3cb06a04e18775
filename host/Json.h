// Small helpers for writing JSON lines.
#ifndef JSON_H
#define JSON_H

#include <cstdint>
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

// One JSON object, fields in the order added: every --json line is built
// with it (or its strings with JsonString), so every line is valid JSON.
class JsonObject {
public:
	JsonObject& Add(const char* key, const std::string& text);
	// A null text is written as null.
	JsonObject& Add(const char* key, const char* text);
	JsonObject& Add(const char* key, int64_t number);
	JsonObject& Add(const char* key, int number) { return Add(key, int64_t(number)); }
	JsonObject& AddBool(const char* key, bool value);
	JsonObject& AddFloat(const char* key, float value);
	// A value that is JSON already (an array, another object).
	JsonObject& AddRaw(const char* key, const std::string& json);

	std::string Text() const { return "{" + fFields + "}"; }

private:
	std::string fFields;
};

#endif
