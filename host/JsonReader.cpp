/*
 * Builds a tree of JsonValue by recursive descent over one shared reading place, fAt. _Value looks
 * at the next character and hands over to the method for that kind of value; _Object and _Array
 * call _Value again for what they hold. Each of these starts at the first character of its piece
 * and, on success, leaves fAt just past it. A failure sets fProblem and returns false all the way
 * up, with fAt left near the fault so that Parse can name the offset.
 */
#include "JsonReader.h"

#include <cstdlib>

namespace {

// Bounds the recursion, and with it the stack that a text can use up. The outermost value is at
// depth 0, so a value at depth 64 is still read and one at 65 is refused.
constexpr int kMaxDepth = 64;

class Parser {
public:
	explicit Parser(const std::string& text) :
		fText(text)
	{
	}

	bool Parse(JsonValue* value, std::string* error)
	{
		// A value alone is not enough: after it only white space may follow. "1 2" reads the 1,
		// skips to the 2 and fails with fProblem still empty, which gives "unexpected text at
		// offset 2".
		if (!_Value(value, 0) || (_Space(), fAt != fText.size())) {
			*error = (fProblem.empty() ? std::string("unexpected text") : fProblem) + " at offset "
				+ std::to_string(fAt);
			return false;
		}
		return true;
	}

private:
	void _Space()
	{
		while (fAt < fText.size()
			&& (fText[fAt] == ' ' || fText[fAt] == '\n' || fText[fAt] == '\t'
				|| fText[fAt] == '\r'))
			fAt++;
	}

	bool _Fail(const char* problem)
	{
		fProblem = problem;
		return false;
	}

	bool _Word(const char* word)
	{
		size_t length = std::char_traits<char>::length(word);
		// compare takes no more characters than are left, so a text cut off inside the word simply
		// differs. What follows the word is left to the caller, which fails on the x of "truex".
		if (fText.compare(fAt, length, word) != 0)
			return _Fail("unknown word");
		fAt += length;
		return true;
	}

	bool _String(std::string* out)
	{
		fAt++;  // the opening quote
		while (fAt < fText.size()) {
			char c = fText[fAt++];
			if (c == '"')
				return true;
			if (c != '\\') {
				*out += c;
				continue;
			}
			// A backslash as the last character: this break leaves the loop, unlike those in the
			// switch, and ends in the "unterminated string" failure.
			if (fAt >= fText.size())
				break;
			char escape = fText[fAt++];
			switch (escape) {
				case '"':
				case '\\':
				case '/': *out += escape; break;
				case 'n': *out += '\n'; break;
				case 't': *out += '\t'; break;
				case 'r': *out += '\r'; break;
				case 'b': *out += '\b'; break;
				case 'f': *out += '\f'; break;
				case 'u': {
					if (fAt + 4 > fText.size())
						return _Fail("short \\u escape");
					// The four digits are copied out so that strtoul cannot run on into text that
					// happens to look like more digits. A code from 0x80 up becomes two UTF-8
					// bytes: 00e9 gives 0xC0 | 3 and 0x80 | 0x29, which are 0xC3 0xA9.
					unsigned long code = strtoul(fText.substr(fAt, 4).c_str(), nullptr, 16);
					fAt += 4;
					// Only what transkit writes: characters below 0x800.
					if (code < 0x80) {
						*out += char(code);
					} else if (code < 0x800) {
						*out += char(0xC0 | (code >> 6));
						*out += char(0x80 | (code & 0x3F));
					} else {
						return _Fail("unsupported \\u escape");
					}
					break;
				}
				default: return _Fail("bad escape");
			}
		}
		return _Fail("unterminated string");
	}

	// An object's members, from its '{' on, each a value one level deeper.
	// False with the problem set when it is not well formed.
	bool _Object(JsonValue* value, int depth)
	{
		value->kind = JsonValue::kObject;
		fAt++;
		_Space();
		// The empty object is handled before the loop, so a '}' after a comma is not accepted: the
		// loop then wants another name.
		if (fAt < fText.size() && fText[fAt] == '}') {
			fAt++;
			return true;
		}
		for (;;) {
			_Space();
			if (fAt >= fText.size() || fText[fAt] != '"')
				return _Fail("expected a member name");
			std::string name;
			if (!_String(&name))
				return false;
			_Space();
			if (fAt >= fText.size() || fText[fAt] != ':')
				return _Fail("expected ':'");
			fAt++;
			if (!_Value(&value->members[name], depth + 1))
				return false;
			_Space();
			if (fAt < fText.size() && fText[fAt] == ',') {
				fAt++;
				continue;
			}
			if (fAt < fText.size() && fText[fAt] == '}') {
				fAt++;
				return true;
			}
			return _Fail("expected ',' or '}'");
		}
	}

	// An array's items, from its '[' on, each a value one level deeper.
	// False with the problem set when it is not well formed.
	bool _Array(JsonValue* value, int depth)
	{
		value->kind = JsonValue::kArray;
		fAt++;
		_Space();
		if (fAt < fText.size() && fText[fAt] == ']') {
			fAt++;
			return true;
		}
		for (;;) {
			value->items.emplace_back();
			// The item is filled in place; deeper calls grow only its own lists, so the reference
			// from back() stays valid.
			if (!_Value(&value->items.back(), depth + 1))
				return false;
			_Space();
			if (fAt < fText.size() && fText[fAt] == ',') {
				fAt++;
				continue;
			}
			if (fAt < fText.size() && fText[fAt] == ']') {
				fAt++;
				return true;
			}
			return _Fail("expected ',' or ']'");
		}
	}

	// The value at the reading place, depth levels in. False with the
	// problem set when it is not well formed or nested too deep.
	bool _Value(JsonValue* value, int depth)
	{
		if (depth > kMaxDepth)
			return _Fail("nested too deep");
		_Space();
		if (fAt >= fText.size())
			return _Fail("missing value");
		char c = fText[fAt];
		if (c == '{')
			return _Object(value, depth);
		if (c == '[')
			return _Array(value, depth);
		if (c == '"') {
			value->kind = JsonValue::kString;
			return _String(&value->text);
		}
		if (c == 't' || c == 'f') {
			value->kind = JsonValue::kBool;
			value->boolean = c == 't';
			return _Word(c == 't' ? "true" : "false");
		}
		if (c == 'n') {
			value->kind = JsonValue::kNull;
			return _Word("null");
		}
		// strtod needs a terminated string, which c_str() gives, and end tells how much it took:
		// at "12," it stops at the comma and fAt moves on by 2.
		const char* start = fText.c_str() + fAt;
		char* end = nullptr;
		value->number = strtod(start, &end);
		if (end == start)
			return _Fail("expected a value");
		value->kind = JsonValue::kNumber;
		fAt += size_t(end - start);
		return true;
	}

	// A reference, not a copy: the text must outlive the parser.
	const std::string& fText;
	size_t fAt = 0;
	std::string fProblem;
};

}  // namespace

// The pointer leads into this value's own map, so it lasts only as long as the value and that
// member do.
const JsonValue* JsonValue::Member(const std::string& name) const
{
	if (kind != kObject)
		return nullptr;
	auto found = members.find(name);
	return found == members.end() ? nullptr : &found->second;
}

// The value is reset first, so nothing from an earlier use stays in it. After a failure it may
// hold the part read so far.
bool ParseJson(const std::string& text, JsonValue* value, std::string* error)
{
	*value = JsonValue();
	return Parser(text).Parse(value, error);
}
