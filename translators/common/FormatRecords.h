// Building format-table rows and filling identification records.
#ifndef FORMAT_RECORDS_H
#define FORMAT_RECORDS_H

#include "TranslatorFormats.h"

// A format-table row; MIME and name are copied and the rest of both arrays,
// and the fill bytes, are zero.
constexpr translation_format MakeFormat(uint32 type, uint32 group, float quality, float capability,
	const char* mime, const char* name)
{
	translation_format row{};
	row.type = type;
	row.group = group;
	row.quality = quality;
	row.capability = capability;
	for (int i = 0; mime[i] != '\0' && i < B_MIME_TYPE_LENGTH - 1; i++)
		row.MIME[i] = mime[i];
	for (int i = 0; name[i] != '\0' && i < B_MIME_TYPE_LENGTH - 1; i++)
		row.name[i] = name[i];
	return row;
}

// The bitmap-stream rows both add-ons publish: read with quality 0.4 and
// capability 0.6, written with 1.0 and 1.0.
constexpr translation_format kBitsInputFormat = MakeFormat(B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP,
	0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format");
constexpr translation_format kBitsOutputFormat = MakeFormat(B_TRANSLATOR_BITMAP,
	B_TRANSLATOR_BITMAP, 1.0f, 1.0f, "image/x-be-bitmap", "Be Bitmap Format");

// Fills type, group, quality, capability, name and MIME of outInfo from row;
// name is the given text (the row's name when null). translator is not
// touched.
void FillTranslatorInfo(translator_info* outInfo, const translation_format& row,
	const char* name = nullptr);

#endif
