/*
 * Turns the settings into a flat byte record and back, lowest byte first whatever the machine's
 * own order; decoding starts from an encoded copy of the current settings, so both directions must
 * use the same offsets.
 */
#include "GifSettingsRecord.h"

#include <algorithm>
#include <cstring>

namespace {

void StoreInt32(uint8* bytes, int32 value)
{
	// Unsigned, so the shifts work on the plain bit pattern: -2 is stored as FE FF FF FF.
	const uint32 bits = uint32(value);
	for (int i = 0; i < 4; i++)
		bytes[i] = uint8(bits >> (8 * i));
}

int32 LoadInt32(const uint8* bytes)
{
	uint32 bits = 0;
	// Widened before the shift, since a byte of 0x80 or more moved up 24 bits would not fit a
	// signed int.
	for (int i = 0; i < 4; i++)
		bits |= uint32(bytes[i]) << (8 * i);
	return int32(bits);
}

}  // namespace

void EncodeGifSettings(const GifSettings& settings, uint8 bytes[kGifSettingsRecordSize])
{
	StoreInt32(bytes + 0, settings.transparency);
	StoreInt32(bytes + 4, settings.palette);
	StoreInt32(bytes + 8, settings.threshold);
	bytes[12] = settings.chromakey.red;
	bytes[13] = settings.chromakey.green;
	bytes[14] = settings.chromakey.blue;
	bytes[15] = settings.chromakey.alpha;
	bytes[16] = settings.interlace;
	bytes[17] = settings.dither;
	bytes[18] = settings.padding[0];
	bytes[19] = settings.padding[1];
}

void DecodeGifSettings(const uint8* bytes, size_t count, GifSettings* settings)
{
	// The record as it stands with the file's bytes over its leading ones.
	uint8 record[kGifSettingsRecordSize];
	// Fields a short input doesn't reach keep their values: with 6 bytes, palette takes its two
	// low bytes from the input and keeps its two high ones.
	EncodeGifSettings(*settings, record);
	memcpy(record, bytes, std::min(count, sizeof(record)));
	settings->transparency = LoadInt32(record + 0);
	settings->palette = LoadInt32(record + 4);
	settings->threshold = LoadInt32(record + 8);
	settings->chromakey = rgb_color{record[12], record[13], record[14], record[15]};
	settings->interlace = record[16];
	settings->dither = record[17];
	settings->padding[0] = record[18];
	settings->padding[1] = record[19];
}
