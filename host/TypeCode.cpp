/*
 * Converts 32-bit type codes to and from text. Parsing tries the aliases first, then a number,
 * then four literal characters; a file extension goes through the same parser once a fixed list
 * admits it. The word used in messages builds on the exact text form, less its padding.
 */
#include "TypeCode.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "ByteOrder.h"
#include "LowerCase.h"
#include "TranslatorFormats.h"

std::optional<uint32> ParseTypeCode(const std::string& rawText)
{
	std::string text = rawText;
	// Only the quotes go: the six characters 'GIF ' become four, trailing space kept.
	if (text.size() == 6 && text.front() == '\'' && text.back() == '\'')
		text = text.substr(1, 4);

	std::string lower = LowerCase(text);
	if (lower == "bits")
		return uint32(B_TRANSLATOR_BITMAP);
	if (lower == "gif")
		return uint32(B_GIF_FORMAT);
	if (lower == "xpm")
		return uint32(B_XPM_FORMAT);
	if (lower == "kmed")
		return uint32(B_TRANSLATOR_ANIMATED_BITMAP);
	if (lower == "png")
		return uint32(B_PNG_FORMAT);
	if (lower == "webp")
		return FourCC("WEBP");
	if (lower == "jpeg" || lower == "jpg")
		return uint32(B_JPEG_FORMAT);
	if (lower == "apng")
		return uint32(B_APNG_FORMAT);

	// Base 0 takes decimal, 0x hex and leading-zero octal, so 010 is 8 and 1234 is a number, not
	// four characters. 12ab stops at the a and falls through to be read as characters.
	if (!text.empty() && isdigit(uint8(text[0]))) {
		errno = 0;
		char* end = nullptr;
		unsigned long long value = strtoull(text.c_str(), &end, 0);
		if (errno == 0 && *end == '\0' && value <= 0xFFFFFFFFull)
			return uint32(value);
	}
	if (text.size() == 4) {
		for (char c : text) {
			if (!isprint(uint8(c)))
				return std::nullopt;
		}
		const char chars[5] = {text[0], text[1], text[2], text[3], '\0'};
		return FourCC(chars);
	}
	return std::nullopt;
}

std::optional<uint32> TypeForExtension(const std::string& path)
{
	// Directories are cut off first, so a.b/file has no extension.
	size_t slash = path.rfind('/');
	std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
	size_t dot = name.rfind('.');
	// A hidden file's name is not its extension.
	if (dot == std::string::npos || dot == 0)
		return std::nullopt;
	std::string extension = LowerCase(name.substr(dot + 1));
	for (const char* known : {"gif", "png", "xpm", "bits", "kmed", "apng", "webp", "jpg", "jpeg"}) {
		if (extension == known)
			return ParseTypeCode(extension);
	}
	return std::nullopt;
}

std::string TypeCodeText(uint32 code)
{
	// The code's characters, the first in the most significant byte.
	char chars[4];
	StoreBigEndianInt32(chars, code);
	bool printable = true;
	// A quote or backslash also sends the code to the hex form.
	for (char c : chars)
		printable = printable && isprint(uint8(c)) && c != '"' && c != '\\';
	if (printable)
		return std::string(chars, 4);
	char text[16];
	snprintf(text, sizeof(text), "0x%08X", unsigned(code));
	return text;
}

std::string TypeWord(uint32 code)
{
	if (code == B_TRANSLATOR_BITMAP)
		return "bitmap";
	if (code == B_TRANSLATOR_ANIMATED_BITMAP)
		return "animated bitmap";
	std::string text = TypeCodeText(code);
	while (!text.empty() && text.back() == ' ')
		text.pop_back();
	return text;
}
