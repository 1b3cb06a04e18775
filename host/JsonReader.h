// A small JSON reader for the files transkit itself writes (the frame list of
// 'translate --compose'): objects, arrays, strings, numbers, true, false and
// null, nested at most 64 deep.
#ifndef JSON_READER_H
#define JSON_READER_H

#include <map>
#include <memory>
#include <string>
#include <vector>

struct JsonValue {
	enum Kind { kNull, kBool, kNumber, kString, kArray, kObject };
	Kind kind = kNull;
	bool boolean = false;
	double number = 0;
	std::string text;
	std::vector<JsonValue> items;
	std::map<std::string, JsonValue> members;

	// The member of an object, or null when absent (or not an object).
	const JsonValue* Member(const std::string& name) const;
};

// Parses text whole. False with a message naming the offset of the fault.
bool ParseJson(const std::string& text, JsonValue* value, std::string* error);

#endif
