// The GIF add-on's six encoding options, their add-on-wide shared record and
// the settings file "KX_Wicket" in the user's settings directory.
//
// The file's layout, written and read field by field (GifSettingsRecord.h):
// 20 bytes, integers little-endian on any machine.
//   offset 0   transparency  int32   0 none, 1 chroma key, 2 alpha threshold
//                                        (Transparency, GifSettingCodes.h)
//          4   palette       int32   0 web safe, 1 greyscale, 2 optimized, 3 system,
//                                        4 best (Palette)
//          8   threshold     int32   alpha threshold for mode 2
//         12   chromakey     4 x uint8: red, green, blue, alpha (alpha never compared)
//         16   interlace     uint8
//         17   dither        uint8
//         18   padding       2 bytes
//
// Life of the shared record: defaults when the add-on loads; the first
// LoadSettings that finds the settings directory reads the file (if any) over
// it and sets the file-read flag, so the file is never read again; building
// the settings panel replaces the record and sets the flag too; the panel's
// controls change single fields. Access is serialised by one mutex.
#ifndef GIF_SETTINGS_H
#define GIF_SETTINGS_H

#include <cstddef>
#include <functional>
#include <string>

#include "GifSettingCodes.h"
#include "GraphicsDefs.h"
#include "Message.h"

struct GifSettings {
	int32 transparency = int32(Transparency::Alpha);
	int32 palette = int32(Palette::WebSafe);
	int32 threshold = 128;
	rgb_color chromakey = {0, 255, 255, 0};
	uint8 interlace = 0;
	uint8 dither = 0;
	uint8 padding[2] = {0, 0};
};
static_assert(sizeof(GifSettings) == 20);
static_assert(offsetof(GifSettings, transparency) == 0);
static_assert(offsetof(GifSettings, palette) == 4);
static_assert(offsetof(GifSettings, threshold) == 8);
static_assert(offsetof(GifSettings, chromakey) == 12);
static_assert(offsetof(GifSettings, interlace) == 16);
static_assert(offsetof(GifSettings, dither) == 17);

constexpr char kGifSettingsFileName[] = "KX_Wicket";

// Fills settings with the shared record, reading the settings file first if
// it has not been read yet. Reports nothing.
void LoadSettings(GifSettings* settings);

// Overrides fields of settings from the keys of the add-on's settings table
// (GifSettingsVocabulary.cpp) that the record holds: "dither", "interlace"
// (bool), "palette", "transparency", "threshold" (int32, stored as given) and
// "chromakey" (RGBC data of at least 4 bytes). Absent or mistyped keys leave
// their field; a null message changes nothing.
void ApplyExtensionSettings(const BMessage* ioExtension, GifSettings* settings);

// Writes the 20 bytes of settings to the settings file, creating the
// directory (below an existing home only, see find_directory) and the file as
// needed; the file is replaced whole (a new file renamed over it), so it
// holds the old record or the new one, never less. A failure leaves the old
// file and is remembered, in one line naming the directory or the file, for
// SettingsSaveProblem; a save that succeeds forgets it. B_OK or the failure's
// status.
status_t SaveSettings(const GifSettings& settings);

// Why the last save failed, or "" when it succeeded or none was tried.
std::string SettingsSaveProblem();

// The panel's access to the shared record: replace it whole, or change it
// under the lock; both return the record as it then stands. From then on the
// record is the panel's and the settings file is not read over it, even when
// the settings directory appears only later (a save that failed keeps the
// choice in memory for as long as the add-on stays loaded).
GifSettings ReplaceSharedSettings(const GifSettings& settings);
GifSettings ChangeSharedSettings(const std::function<void(GifSettings&)>& change);

// For tests: the add-on-wide state as it is right after loading.
void ResetSettingsForTesting();

#endif
