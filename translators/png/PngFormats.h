// Type codes and format rows of the PNG add-on.
#ifndef PNG_FORMATS_H
#define PNG_FORMATS_H

#include <cstddef>

#include "TranslatorFormats.h"

enum : uint32 {
	PNG_TYPE = B_PNG_FORMAT,
	APNG_TYPE = B_APNG_FORMAT,
	KMED_TYPE = B_TRANSLATOR_ANIMATED_BITMAP,
};

// Rows of inputFormats.
enum {
	kPngRow = 0,
	kBitsRow = 1,
	kApngRow = 2,
	kKmedRow = 3,
};

// The eight bytes every PNG file starts with.
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kPngSignatureLength = sizeof(kPngSignature);

#endif
