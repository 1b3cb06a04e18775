#include "GifSettings.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/stat.h>

#include "DebugSwitch.h"
#include "FindDirectory.h"
#include "GifSettingsRecord.h"
#include "GifSettingsVocabulary.h"
#include "Path.h"
#include "SettingsFile.h"

namespace {

std::mutex sLock;
GifSettings sShared;
bool sFileRead = false;
std::string sSaveProblem;  // why the last save failed; "" after one that succeeded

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
	uint8 bytes[kGifSettingsRecordSize];
	ssize_t count = ReadSettingsFile(path.Path(), bytes, sizeof(bytes));
	if (count > 0) {
		DecodeGifSettings(bytes, size_t(count), &sShared);
		ReportOutOfRange(sShared);
	}
	sFileRead = true;
}

// Words for a failed save's status.
const char* SaveFailure(status_t status)
{
	switch (status) {
		case B_NOT_ALLOWED: return "permission denied";
		case B_DEVICE_FULL: return "no space left on the device";
		case B_NO_MEMORY: return "out of memory";
		case B_NOT_A_DIRECTORY: return "a part of it is not a directory";
		case B_ENTRY_NOT_FOUND: return "a part of it does not exist";
		default: return "it cannot be written";
	}
}

// One line saying why the settings directory could not be had: its base
// missing is told as such, since that is the case find_directory will not
// mend by creating it.
std::string DirectoryProblem(status_t status)
{
	BPath directory;
	BPath base;
	if (find_directory_base(B_USER_SETTINGS_DIRECTORY, &directory, &base) != B_OK)
		return "could not save the settings: neither XDG_CONFIG_HOME nor HOME names a directory";
	std::string line = std::string("could not save the settings in ") + directory.Path() + ": ";
	struct stat info;
	if (status == B_ENTRY_NOT_FOUND && stat(base.Path(), &info) != 0)
		return line + base.Path() + " does not exist";
	return line + SaveFailure(status);
}

// SaveSettings, which may run out of memory.
status_t SaveSettingsOrThrow(const GifSettings& settings)
{
	std::string problem;
	BPath path;
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &path, true);
	if (status != B_OK) {
		problem = DirectoryProblem(status);
	} else if (status = path.Append(kGifSettingsFileName); status != B_OK) {
		problem = std::string("could not save the settings in ") + path.Path();
	} else {
		// Readers racing the save see the old file or the new one, never a
		// part of either; a failed save leaves the old file.
		uint8 bytes[kGifSettingsRecordSize];
		EncodeGifSettings(settings, bytes);
		status = ReplaceSettingsFile(path.Path(), bytes, sizeof(bytes));
		if (status != B_OK) {
			problem = std::string("could not save the settings in ") + path.Path() + ": "
				+ SaveFailure(status);
		}
	}
	std::lock_guard<std::mutex> lock(sLock);
	sSaveProblem = problem;
	return status;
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

status_t SaveSettings(const GifSettings& settings)
{
	// Called from the panel's controls on the host's window thread, so
	// nothing may be thrown from here; out of memory, the problem last told
	// stays as it was.
	try {
		return SaveSettingsOrThrow(settings);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

std::string SettingsSaveProblem()
{
	std::lock_guard<std::mutex> lock(sLock);
	return sSaveProblem;
}

GifSettings ReplaceSharedSettings(const GifSettings& settings)
{
	std::lock_guard<std::mutex> lock(sLock);
	sShared = settings;
	sFileRead = true;
	return sShared;
}

GifSettings ChangeSharedSettings(const std::function<void(GifSettings&)>& change)
{
	std::lock_guard<std::mutex> lock(sLock);
	change(sShared);
	sFileRead = true;
	return sShared;
}

void ResetSettingsForTesting()
{
	std::lock_guard<std::mutex> lock(sLock);
	sShared = GifSettings();
	sFileRead = false;
	sSaveProblem.clear();
}
