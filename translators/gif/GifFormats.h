// Type codes and format-table rows of the GIF add-on.
#ifndef GIF_FORMATS_H
#define GIF_FORMATS_H

#include "TranslatorFormats.h"

enum : uint32 {
	GIF_TYPE = B_GIF_FORMAT,
	KMED_TYPE = B_TRANSLATOR_ANIMATED_BITMAP,
};

// Rows of inputFormats.
enum {
	kGifBitsRow = 0,
	kBitsRow = 1,
	kGifKmedRow = 2,
	kKmedRow = 3,
};

#endif
