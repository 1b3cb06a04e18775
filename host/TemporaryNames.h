// The names of the temporary files outputs are written to before they are
// renamed into place: ".NAME.transkit-PID@HOST.XXXXXX" beside the output
// NAME (hidden, recognisably ours, and telling a later run which process on
// which host wrote it), so that a later run can remove the ones whose writer
// is gone.
#ifndef TEMPORARY_NAMES_H
#define TEMPORARY_NAMES_H

#include <string>

// "DIR/.NAME.transkit-PID@HOST." for target "DIR/NAME"; six random letters
// or digits complete it. A long NAME is cut so the whole stays a valid
// file name.
std::string TemporaryStem(const std::string& target);

// True when name (a file name, no directory) is such a temporary; sets the
// writer's pid and host.
bool ParseTemporaryName(const std::string& name, long* pid, std::string* host);

// Removes from directory the temporaries whose writer cannot be running:
// one of this host whose process is gone (ended, a zombie, or its pid taken
// by a process started later), or one of another host (which cannot be
// asked) untouched for a day. Returns how many it removed.
int RemoveStaleTemporaries(const std::string& directory);

// This host's name as temporaries carry it.
const std::string& TemporaryHostName();

#endif
