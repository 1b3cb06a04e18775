// The 20 bytes of the settings file "KX_Wicket", laid out as GifSettings.h
// documents: each field stored on its own, the int32 fields little-endian,
// so a file holds the same bytes whatever the byte order of the machine that
// wrote or reads it.
#ifndef GIF_SETTINGS_RECORD_H
#define GIF_SETTINGS_RECORD_H

#include <cstddef>

#include "GifSettings.h"

constexpr size_t kGifSettingsRecordSize = 20;

// The file's bytes of settings.
void EncodeGifSettings(const GifSettings& settings, uint8 bytes[kGifSettingsRecordSize]);

// Reads the first count bytes of a file (count up to the record's size) over
// settings: bytes past count keep what settings held, also within a field
// (a file of 6 bytes replaces the low half of the palette's int32).
void DecodeGifSettings(const uint8* bytes, size_t count, GifSettings* settings);

#endif
