/*
 * Reads back the input and output names that a dry run printed, one JSON object per line. The
 * parsing is strict rather than general JSON: Take matches the fixed text, ReadJsonName the
 * literals, and both advance one shared offset that ParseShare checks against the line's end.
 */
#include "ConvertShare.h"

#include <cstdint>
#include <cstring>

namespace {

int HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// Moves *at past the exact text word when it stands there.
bool Take(const std::string& text, size_t* at, const char* word)
{
	size_t length = strlen(word);
	if (text.compare(*at, length, word) != 0)
		return false;
	*at += length;
	return true;
}

}  // namespace

bool ReadJsonName(const std::string& text, size_t* at, std::string* name)
{
	size_t i = *at;
	if (i >= text.size() || text[i] != '"')
		return false;
	name->clear();
	for (i++; i < text.size(); i++) {
		char c = text[i];
		if (c == '"') {
			*at = i + 1;
			return true;
		}
		// The cast keeps bytes of 0x80 and above, negative where char is signed, from being
		// refused as control characters.
		if (uint8_t(c) < 0x20)
			return false;
		if (c != '\\') {
			*name += c;
			continue;
		}
		if (++i >= text.size())
			return false;
		switch (text[i]) {
			case '"': *name += '"'; break;
			case '\\': *name += '\\'; break;
			case '/': *name += '/'; break;
			case 'n': *name += '\n'; break;
			case 't': *name += '\t'; break;
			case 'r': *name += '\r'; break;
			case 'b': *name += '\b'; break;
			case 'f': *name += '\f'; break;
			case 'u': {
				// JsonString writes only "\u00XX": a control character, or a
				// byte that is not part of well-formed UTF-8.
				int code = 0;
				for (int k = 1; k <= 4; k++) {
					int digit = i + k < text.size() ? HexDigit(text[i + k]) : -1;
					if (digit < 0)
						return false;
					code = code * 16 + digit;
				}
				if (code == 0 || code > 0xFF)
					return false;
				*name += char(code);
				// Leaves i on the last digit; the loop's own step moves past it.
				i += 4;
				break;
			}
			default: return false;
		}
	}
	return false;
}

bool ParseShare(const std::string& text, std::vector<ConvertInput>* inputs, std::string* error)
{
	size_t line = 0;
	for (size_t start = 0; start < text.size();) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		// Empty lines are counted too, so the number in the message matches the text.
		line++;
		if (end > start) {
			ConvertInput input;
			size_t at = start;
			// Each step moves at only on success, and at == end refuses trailing text, even a
			// space or a CR.
			bool read = Take(text, &at, "{\"input\":") && ReadJsonName(text, &at, &input.path)
				&& Take(text, &at, ",\"output\":") && ReadJsonName(text, &at, &input.output)
				&& Take(text, &at, "}") && at == end && !input.path.empty()
				&& !input.output.empty();
			if (!read) {
				*error = "line " + std::to_string(line)
					+ " is not a line of convert --dry-run ({\"input\":...,\"output\":...})";
				return false;
			}
			// Inputs from earlier lines stay in the vector when a later line fails.
			inputs->push_back(std::move(input));
		}
		start = end + 1;
	}
	return true;
}

bool ReadShare(const std::string& path, const LimitOptions& limits,
	std::vector<ConvertInput>* inputs, std::string* error)
{
	std::string text;
	if (!ReadListText(path, limits, &text, error))
		return false;
	if (!ParseShare(text, inputs, error)) {
		*error = (path == "-" ? std::string("standard input") : path) + ": " + *error;
		return false;
	}
	return true;
}
