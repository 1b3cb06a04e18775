// Type codes and format rows of the JPEG add-on.
#ifndef JPEG_FORMATS_H
#define JPEG_FORMATS_H

#include "TranslatorFormats.h"

enum : uint32 {
	JPEG_TYPE = B_JPEG_FORMAT,
};

enum {
	kJpegRow = 0,
	kBitsRow = 1,
};

#endif
