// The settings file on disk: read only when it is a regular file, replaced
// whole or not at all.
#ifndef SETTINGS_FILE_H
#define SETTINGS_FILE_H

#include <sys/types.h>

#include "SupportDefs.h"

// Reads up to size bytes from the start of the file at path into buffer and
// returns how many came. -1 when there is no regular file to read there: a
// missing or unreadable file, and equally a symbolic link (never followed),
// a FIFO, a device or a directory, none of which is opened in a way that
// could block.
ssize_t ReadSettingsFile(const char* path, void* buffer, size_t size);

// Replaces the file at path by one holding exactly the size bytes: they are
// written to a new file in the same directory, flushed to the disk, and that
// file is renamed over path. A symbolic link at path is replaced, its target
// left alone; an existing regular file's permissions are kept, a new file
// gets 0644 under the umask. On any failure (a write refused or cut short,
// a full disk, a file size limit) path keeps what it held and the new file
// is removed. B_OK or the failure's status.
status_t ReplaceSettingsFile(const char* path, const void* bytes, size_t size);

#endif
