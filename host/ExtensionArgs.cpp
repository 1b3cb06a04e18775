#include "ExtensionArgs.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "LowerCase.h"
#include "TypeConstants.h"

namespace {

std::optional<bool> ParseBool(const std::string& text)
{
	std::string value = LowerCase(text);
	if (value == "true" || value == "1" || value == "on" || value == "yes")
		return true;
	if (value == "false" || value == "0" || value == "off" || value == "no")
		return false;
	return std::nullopt;
}

std::optional<int32> ParseInt32(const std::string& text)
{
	if (text.empty())
		return std::nullopt;
	errno = 0;
	char* end = nullptr;
	long long value = strtoll(text.c_str(), &end, 0);
	if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
		return std::nullopt;
	return int32(value);
}

std::optional<int32> ParseNamed(const std::string& text,
	const std::vector<std::pair<const char*, int32>>& names)
{
	std::string value = LowerCase(text);
	for (const auto& [name, code] : names) {
		if (value == name)
			return code;
	}
	return ParseInt32(text);
}

std::optional<std::vector<uint8>> ParseHex(const std::string& text)
{
	std::string digits;
	for (char c : text) {
		if (c == ' ' || c == ':' || c == ',')
			continue;
		if (!isxdigit(uint8(c)))
			return std::nullopt;
		digits += c;
	}
	if (digits.size() % 2 != 0)
		return std::nullopt;
	std::vector<uint8> bytes;
	for (size_t i = 0; i < digits.size(); i += 2)
		bytes.push_back(uint8(strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
	return bytes;
}

std::optional<std::vector<uint8>> ParseColor(const std::string& text)
{
	std::vector<uint8> bytes;
	size_t start = 0;
	for (;;) {
		size_t comma = text.find(',', start);
		std::string part = text.substr(start, comma == std::string::npos ? comma : comma - start);
		std::optional<int32> value = ParseInt32(part);
		if (!value || *value < 0 || *value > 255)
			return std::nullopt;
		bytes.push_back(uint8(*value));
		if (comma == std::string::npos)
			break;
		start = comma + 1;
	}
	if (bytes.size() == 3)
		bytes.push_back(0);
	if (bytes.size() != 4)
		return std::nullopt;
	return bytes;
}

}  // namespace

bool AddExtensionSetting(BMessage* message, const std::string& setting, std::string* error)
{
	size_t equals = setting.find('=');
	if (equals == std::string::npos || equals == 0) {
		*error = "--set needs KEY=VALUE, not '" + setting + "'";
		return false;
	}
	std::string key = setting.substr(0, equals);
	std::string value = setting.substr(equals + 1);
	auto fail = [&](const char* expected) {
		*error = "--set " + key + ": '" + value + "' is not " + expected;
		return false;
	};

	if (size_t colon = key.find(':'); colon != std::string::npos) {
		std::string type = key.substr(0, colon);
		std::string name = key.substr(colon + 1);
		if (name.empty())
			return fail("a value for an empty key");
		key = name;
		if (type == "int32") {
			std::optional<int32> number = ParseInt32(value);
			if (!number)
				return fail("a 32-bit integer");
			return message->AddInt32(name.c_str(), *number) == B_OK;
		}
		if (type == "bool") {
			std::optional<bool> flag = ParseBool(value);
			if (!flag)
				return fail("a boolean");
			return message->AddBool(name.c_str(), *flag) == B_OK;
		}
		if (type == "data") {
			std::optional<std::vector<uint8>> bytes = ParseHex(value);
			if (!bytes)
				return fail("hexadecimal bytes");
			return message->AddData(name.c_str(), B_RGB_COLOR_TYPE, bytes->data(),
				ssize_t(bytes->size())) == B_OK;
		}
		*error = "--set: unknown type '" + type + "' (int32, bool or data)";
		return false;
	}

	if (key == "dither" || key == "interlace") {
		std::optional<bool> flag = ParseBool(value);
		if (!flag)
			return fail("a boolean (true, false, 1, 0)");
		return message->AddBool(key.c_str(), *flag) == B_OK;
	}
	if (key == "palette") {
		std::optional<int32> number = ParseNamed(value,
			{{"websafe", 0}, {"greyscale", 1}, {"grayscale", 1}, {"optimized", 2},
				{"system", 3}, {"best", 4}});
		if (!number)
			return fail("a palette (websafe, greyscale, optimized, system, best or a number)");
		return message->AddInt32(key.c_str(), *number) == B_OK;
	}
	if (key == "transparency") {
		std::optional<int32> number
			= ParseNamed(value, {{"none", 0}, {"chromakey", 1}, {"alpha", 2}});
		if (!number)
			return fail("a transparency mode (none, chromakey, alpha or a number)");
		return message->AddInt32(key.c_str(), *number) == B_OK;
	}
	if (key == "threshold" || key == "speed" || key == "loop") {
		std::optional<int32> number = ParseInt32(value);
		if (!number)
			return fail("a 32-bit integer");
		return message->AddInt32(key.c_str(), *number) == B_OK;
	}
	if (key == "chromakey") {
		std::optional<std::vector<uint8>> bytes = ParseColor(value);
		if (!bytes)
			return fail("a colour R,G,B[,A] of values 0 to 255");
		return message->AddData(key.c_str(), B_RGB_COLOR_TYPE, bytes->data(), 4) == B_OK;
	}
	*error = "--set: unknown key '" + key
		+ "' (use int32:KEY=, bool:KEY= or data:KEY= for other keys)";
	return false;
}
