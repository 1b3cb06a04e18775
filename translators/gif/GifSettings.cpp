#include "GifSettings.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "DebugSwitch.h"
#include "FindDirectory.h"
#include "GifSettingsVocabulary.h"
#include "Path.h"
#include "SettingsFile.h"

namespace {

std::mutex sLock;
GifSettings sShared;
bool sFileRead = false;

// A value outside its meaningful range keeps the effect it has always had
// (an unknown transparency mode maps every pixel to index 0, an unknown
// palette fails the encode); with the debug switch on a line names it, so
// that a user can see where the odd result comes from.
void ReportOutOfRange(const GifSettings& settings)
{
	if (!gDebugSwitch.IsOn())
		return;
	// The settings of a call alone stand at their defaults here, inside
	// their ranges: only the record's numbers can be reported.
	const GifCallSettings call{settings, {}};
	ForEachOutOfRange(GifSettingsTable(), call,
		[](const SettingEntry<GifCallSettings>& entry, int32 value) {
			fprintf(stderr, "GIF settings file: %s %d is outside %d...%d, used as it stands\n",
				entry.key, int(value), int(entry.Low()), int(entry.High()));
		});
}

// Reads the file once, under sLock. Directory not found: the flag stays
// false and the next load tries again.
void ReadFileIfNeeded()
{
	if (sFileRead)
		return;
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, false) != B_OK)
		return;
	path.Append(kGifSettingsFileName);
	// A short file replaces only the leading bytes; bytes beyond the
	// twentieth are never read. Anything but a regular file counts as no
	// file (see ReadSettingsFile).
	uint8 bytes[sizeof(GifSettings)];
	ssize_t count = ReadSettingsFile(path.Path(), bytes, sizeof(bytes));
	if (count > 0) {
		memcpy(&sShared, bytes, size_t(count));
		ReportOutOfRange(sShared);
	}
	sFileRead = true;
}

}  // namespace

void LoadSettings(GifSettings* settings)
{
	std::lock_guard<std::mutex> lock(sLock);
	ReadFileIfNeeded();
	*settings = sShared;
}

void ApplyExtensionSettings(const BMessage* ioExtension, GifSettings* settings)
{
	if (ioExtension == nullptr)
		return;
	GifCallSettings call{*settings, {}};
	ApplyTable(GifSettingsTable(), ioExtension, &call);
	*settings = call;
}

void SaveSettings(const GifSettings& settings)
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, true) != B_OK)
		return;
	if (path.Append(kGifSettingsFileName) != B_OK)
		return;
	// Readers racing the save see the old file or the new one, never a part
	// of either; a failed save leaves the old file.
	ReplaceSettingsFile(path.Path(), &settings, sizeof(settings));
}

GifSettings ReplaceSharedSettings(const GifSettings& settings)
{
	std::lock_guard<std::mutex> lock(sLock);
	sShared = settings;
	return sShared;
}

GifSettings ChangeSharedSettings(const std::function<void(GifSettings&)>& change)
{
	std::lock_guard<std::mutex> lock(sLock);
	change(sShared);
	return sShared;
}

void ResetSettingsForTesting()
{
	std::lock_guard<std::mutex> lock(sLock);
	sShared = GifSettings();
	sFileRead = false;
}
