// The file a command writes (OUT), made so that a failure never destroys
// what the user had.
//
// A named regular file (existing or new) is written to a temporary file in
// its directory and renamed over it only by Commit: until then an existing
// file stays byte for byte as it was, and a new one does not appear. A new
// file gets the permissions any new file gets (0666 less the umask); a file
// that is replaced keeps its own permission bits. A symbolic link is
// followed: the file it points to is replaced, the link stays. A named
// temporary is locked for as long as it has its name (TemporaryNames.h), so
// that a convert sweeping its directory leaves it alone.
//
// "-" (standard output) and a name that is not a regular file (a FIFO,
// /dev/null, a terminal) are written directly, opened write-only, as a
// stream: what was written stays written.
#ifndef OUTPUT_FILE_H
#define OUTPUT_FILE_H

#include <string>

#include "File.h"

// Makes SIGINT, SIGTERM and SIGHUP (those not ignored) remove the named
// temporary files of the OutputFiles still open before the process ends by
// the signal as it would have, so an interrupted run leaves nothing behind.
void RemoveTemporariesOnSignals();

// "standard output" for "-", else the path: the name messages use.
std::string OutputName(const std::string& path);

class OutputFile {
public:
	OutputFile() = default;
	// Removes the temporary file unless it was committed.
	~OutputFile();
	OutputFile(const OutputFile&) = delete;
	OutputFile& operator=(const OutputFile&) = delete;

	// Opens path for writing as described above. On failure returns the
	// status with a message naming path.
	status_t Open(const std::string& path, std::string* error);

	// The stream to write to; valid between Open and Finish.
	BPositionIO* Stream() { return &fFile; }
	const std::string& Path() const { return fPath; }
	// True when the output goes through a temporary file.
	bool IsReplaced() const { return !fTemporary.empty() || fLinkFd >= 0; }
	// True when the named file existed before Open.
	bool Existed() const { return fExisted; }

	// With unnamed set (before Open), a new file is written with no name at
	// all (O_TMPFILE) and Commit links it in under its name: one change of
	// the directory instead of two (which matters when many threads write
	// into one directory), and a process killed meanwhile leaves nothing
	// behind. A file system that cannot, or a name that exists, gets the
	// named temporary file.
	void SetUnnamed(bool unnamed) { fUnnamed = unnamed; }

	// With durable set, Finish also flushes a temporary file's data to the
	// device, so that after a power loss the renamed file is whole, not
	// empty.
	void SetDurable(bool durable) { fDurable = durable; }

	// With files only set (before Open), a name that exists and is not a
	// regular file (a FIFO, a device, a socket) is refused with
	// B_NOT_ALLOWED instead of written directly: it is never opened, so
	// no writer waits for a FIFO's reader.
	void SetFilesOnly(bool filesOnly) { fFilesOnly = filesOnly; }

	// Writes out what the stream still buffers and closes it. A write error
	// (standard output included) is returned with a message.
	status_t Finish(std::string* error);
	// Finishes (if not yet done) and renames the temporary file over the
	// path. Nothing to rename for a direct output.
	status_t Commit(std::string* error);
	// Removes the temporary file now; an existing file is left untouched.
	void Discard();

private:
	// Links the unnamed file in under fTarget, or, when that name exists,
	// under a named temporary (fTemporary) for Commit to rename.
	status_t _LinkUnnamed();

	std::string fPath;  // as the user named it
	std::string fTarget;  // the file replaced: fPath, or a link's target
	std::string fTemporary;  // empty for a direct output
	// The named temporary's descriptor, holding its lock: open until the
	// temporary is renamed or removed.
	int fFd = -1;
	BFile fFile;
	bool fExisted = false;
	bool fFinished = false;
	bool fCommitted = false;
	bool fDurable = false;
	bool fUnnamed = false;
	bool fFilesOnly = false;
	void* fCleanupSlot = nullptr;  // where a fatal signal finds the temporary
	int fLinkFd = -1;  // the unnamed file, open until Commit links it
};

#endif
