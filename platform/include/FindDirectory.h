// find_directory: where the platform keeps well-known directories.
//
// B_USER_SETTINGS_DIRECTORY maps to $XDG_CONFIG_HOME/transkit, or to
// $HOME/.config/transkit when XDG_CONFIG_HOME is unset, empty or relative.
// Without createIt, a directory that does not exist is not found
// (B_ENTRY_NOT_FOUND); with createIt, the missing directories below its base
// are created (mode 0700), and the base itself never is:
//   - for $HOME/.config/transkit the base is $HOME. A home that does not
//     exist (Debian's /nonexistent for system users) is not the program's
//     to make, so nothing is created and the result is B_ENTRY_NOT_FOUND.
//   - for $XDG_CONFIG_HOME/transkit the base is the parent of
//     XDG_CONFIG_HOME. The variable names the configuration directory
//     itself, which a program may create when it is missing; but when its
//     parent is missing too the variable points into a tree that is not
//     there (a typing slip, a disk not mounted), and no part of that tree is
//     made.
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

// Where find_directory looks for which, from the environment alone (nothing
// is created or examined): the directory, and the base that must exist for
// createIt to make it. For a caller that names them when find_directory
// fails. B_ENTRY_NOT_FOUND when neither variable gives an absolute path.
status_t find_directory_base(directory_which which, BPath* directory, BPath* base);

#endif
