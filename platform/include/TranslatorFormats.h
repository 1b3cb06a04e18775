// The records that cross the translator add-on boundary.
#ifndef _TRANSLATOR_FORMATS_H
#define _TRANSLATOR_FORMATS_H

#include <cstddef>

#include "SupportDefs.h"

// Type codes of the streams the add-ons and the host exchange.
enum : uint32 {
	// The uncompressed bitmap stream (BitmapStreamFormat.h); also the group
	// of every format that carries one image.
	B_TRANSLATOR_BITMAP = FourCC("bits"),
	// The animated bitmap stream, one bitmap per frame
	// (AnimatedBitmapFormat.h); also its group.
	B_TRANSLATOR_ANIMATED_BITMAP = FourCC("kmed"),
	// The chunk that opens each frame of an animated bitmap stream.
	B_ANIMATED_BITMAP_FRAME = FourCC("kfrm"),

	B_GIF_FORMAT = FourCC("GIF "),
	B_XPM_FORMAT = FourCC("XPM "),
	B_PNG_FORMAT = FourCC("PNG "),
	B_JPEG_FORMAT = FourCC("JPEG"),
	// An animated PNG, as the PNG add-on writes it from an animated bitmap
	// stream (a still PNG stays B_PNG_FORMAT).
	B_APNG_FORMAT = FourCC("APNG"),
};

#define B_MIME_TYPE_LENGTH 251

// One row of a format table; rows lie 520 bytes apart. A table ends with an
// all-zero row.
struct translation_format {
	uint32 type;
	uint32 group;
	float quality;
	float capability;
	char MIME[B_MIME_TYPE_LENGTH];
	char name[B_MIME_TYPE_LENGTH];
};
static_assert(sizeof(translation_format) == 520);
static_assert(offsetof(translation_format, type) == 0);
static_assert(offsetof(translation_format, group) == 4);
static_assert(offsetof(translation_format, quality) == 8);
static_assert(offsetof(translation_format, capability) == 12);
static_assert(offsetof(translation_format, MIME) == 16);
static_assert(offsetof(translation_format, name) == 267);

// Filled by Identify. Note that name comes before MIME here.
struct translator_info {
	uint32 type;
	int32 translator;
	uint32 group;
	float quality;
	float capability;
	char name[B_MIME_TYPE_LENGTH];
	char MIME[B_MIME_TYPE_LENGTH];
};
static_assert(offsetof(translator_info, translator) == 4);
static_assert(offsetof(translator_info, group) == 8);
static_assert(offsetof(translator_info, quality) == 12);
static_assert(offsetof(translator_info, capability) == 16);
static_assert(offsetof(translator_info, name) == 20);
static_assert(offsetof(translator_info, MIME) == 271);
static_assert(sizeof(translator_info) == 524);

#endif
