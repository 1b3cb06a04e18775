// find_directory: where the platform keeps well-known directories.
//
// B_USER_SETTINGS_DIRECTORY maps to $XDG_CONFIG_HOME/transkit, or to
// $HOME/.config/transkit when XDG_CONFIG_HOME is unset or empty. Without
// createIt, a directory that does not exist is not found (B_ENTRY_NOT_FOUND);
// with createIt, missing directories along the way are created (mode 0700).
#ifndef _FIND_DIRECTORY_H
#define _FIND_DIRECTORY_H

#include "SupportDefs.h"

class BPath;
class BVolume;

enum directory_which {
	B_USER_SETTINGS_DIRECTORY = 3006,
};

status_t find_directory(directory_which which, BPath* path, bool createIt = false,
	BVolume* volume = nullptr);

#endif
