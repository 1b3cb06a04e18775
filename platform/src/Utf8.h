// Reading UTF-8 text one code point at a time, for measuring strings.
#ifndef _UTF8_H
#define _UTF8_H

#include "SupportDefs.h"

namespace BPrivate {

// Decodes one UTF-8 sequence and moves text past it; malformed bytes count
// as U+FFFD.
inline uint32 NextCodePoint(const unsigned char*& text)
{
	uint32 c = *text++;
	if (c < 0x80)
		return c;
	int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
	if (extra < 0)
		return 0xFFFD;
	uint32 code = c & (0x3F >> extra);
	for (int i = 0; i < extra; i++) {
		if ((*text & 0xC0) != 0x80)
			return 0xFFFD;
		code = (code << 6) | (*text++ & 0x3F);
	}
	return code;
}

}  // namespace BPrivate

#endif  // _UTF8_H
