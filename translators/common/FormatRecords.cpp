/*
 * Copies a format row into a translator_info, cutting overlong strings to fit and leaving the
 * translator id for the caller to set.
 */
#include "FormatRecords.h"

#include <cstdio>
#include <cstring>

void FillTranslatorInfo(translator_info* outInfo, const translation_format& row, const char* name)
{
	outInfo->type = row.type;
	outInfo->group = row.group;
	outInfo->quality = row.quality;
	outInfo->capability = row.capability;
	snprintf(outInfo->name, sizeof(outInfo->name), "%s", name != nullptr ? name : row.name);
	snprintf(outInfo->MIME, sizeof(outInfo->MIME), "%s", row.MIME);
}
