// Type codes and format-table rows of the WebP add-on.
#ifndef WEBP_FORMATS_H
#define WEBP_FORMATS_H

#include <cstddef>

#include "TranslatorFormats.h"

enum : uint32 {
	WEBP_TYPE = FourCC("WEBP"),
	KMED_TYPE = B_TRANSLATOR_ANIMATED_BITMAP,
};

// Rows of inputFormats.
enum {
	kWebpBitsRow = 0,
	kBitsRow = 1,
	kWebpKmedRow = 2,
	kKmedRow = 3,
};

// A WebP file starts "RIFF", the size of what follows, then "WEBP".
constexpr size_t kRiffHeaderSize = 12;

#endif
