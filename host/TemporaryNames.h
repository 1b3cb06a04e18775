// The names of the temporary files outputs are written to before they are
// renamed into place: ".NAME.transkit-PID@HOST.XXXXXX" beside the output
// NAME (hidden, recognisably ours, and telling a later run which process on
// which host wrote it), and the lock by which a later run tells the ones
// whose writer is gone, so that it removes those and only those.
//
// A writer holds an advisory lock (flock) on its temporary from before it
// writes into it until it is renamed or removed; the kernel lets it go when
// the writer ends, however it ends. A process number cannot tell that much:
// a writer in another PID namespace (a container with the host's name) has
// a number that means nothing, or another process, here.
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

// What asking for a temporary's lock found.
enum class TemporaryLock {
	kHeld,  // taken: fd holds it now
	kTaken,  // another open file holds it: a live writer, or a sweep
	kUnsupported  // the file system keeps no locks
};

// Takes the temporary's lock on fd without waiting.
TemporaryLock LockTemporary(int fd);

// Removes from directory the temporaries no live writer holds, each with
// its lock taken while it is removed (so a writer that has just made it and
// not yet locked it finds it gone, and makes another): one whose lock is
// free and whose process is gone (this host's: ended, a zombie, or its pid
// taken by a process started later; a live pid may be a writer of an
// earlier release, which locks nothing), or one whose lock is free and that
// is untouched for a day (another host's, or a pid that means nothing here) (a file system shared without its locks shows only
// this host's). One this process may not open (another user's), whose lock
// it cannot ask, goes once untouched for a day. On a file system that keeps
// no locks, where writers cannot lock either, the process number decides
// as it did before locks: a temporary of this host whose process is gone
// (ended, a zombie, or its pid taken by a process started later), or one of
// another host untouched for a day. Returns how many it removed.
int RemoveStaleTemporaries(const std::string& directory);

// This host's name as temporaries carry it.
const std::string& TemporaryHostName();

#endif
