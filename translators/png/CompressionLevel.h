// The PNG add-on's one setting: the zlib compression level of the PNG files
// it writes, 0 (stored, fastest) to 9 (smallest); kept in memory only, like
// the XPM add-on's alpha threshold. 1 when the add-on loads: zlib's fastest
// matching level writes photographs some 5 to 8 % larger than its level 6
// (about what ImageMagick writes) in a third to a half of the time, and
// palette images often no larger at all; 6 to 9 are there for the smallest
// files.
#ifndef COMPRESSION_LEVEL_H
#define COMPRESSION_LEVEL_H

#include <atomic>

#include "Message.h"

constexpr int32 kDefaultCompression = 1;
constexpr int32 kMinCompression = 0;
constexpr int32 kMaxCompression = 9;
constexpr char kCompressionKey[] = "compression";

// Written by the settings panel, read by translations.
extern std::atomic<int32> compressionLevel;

// Whether level lies in the range of the settings table (PngSettingsTable.h).
bool IsCompressionLevel(int32 level);

// compressionLevel, or the int32 "compression" of settings when it holds one
// (which may lie outside 0..9: the caller refuses such a value).
int32 LookupCompression(const BMessage* settings);

#endif
