// Type codes, format rows and the fixed header text of the XPM add-on.
#ifndef XPM_FORMATS_H
#define XPM_FORMATS_H

#include "TranslatorFormats.h"

enum : uint32 {
	XPM_TYPE = B_XPM_FORMAT,
};

enum {
	kXpmRow = 0,
	kBitsRow = 1,
};

// The header the writer writes, 78 bytes; its first 9 bytes are the
// signature that Identify and the reader look for.
constexpr char kXpmHeader[]
	= "/* XPM */\nstatic char *image[] = {\n/* width height ncolors chars_per_pixel */\n";
constexpr size_t kXpmHeaderLength = sizeof(kXpmHeader) - 1;
constexpr size_t kXpmSignatureLength = 9;
static_assert(kXpmHeaderLength == 78);

#endif
