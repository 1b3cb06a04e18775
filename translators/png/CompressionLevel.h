// The PNG add-on's one setting: the zlib compression level of the PNG files
// it writes, 0 (stored, fastest) to 9 (smallest); kept in memory only, like
// the XPM add-on's alpha threshold. 1 when the add-on loads. At 1, rows that
// libpng filters (8-bit grey, grey+alpha, RGB, RGBA: photographs) go through
// zlib's run-length matching: after the filters a photograph's bytes are
// small residuals whose short matches cost more than the literals they
// replace, so matches of one byte distance alone write it within a few per
// cent of level 6's size (smaller on most) in less time than level 1's
// greedy matching, which writes it 5 to 20 % larger. Palette and grey images
// below 8 bits stay unfiltered and keep level 1's matching, which finds their
// repeats; 2 to 9 are zlib's levels as libpng uses them, 6 to 9 for the
// smallest files.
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

// Whether rows of colorType and bitDepth are written with zlib's run-length
// strategy at level (see above); otherwise with libpng's choice.
bool RunLengthMatching(int32 level, uint8 colorType, uint8 bitDepth);

#endif
