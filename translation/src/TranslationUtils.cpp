/*
 * Wraps the roster's translation with file handling in both directions. Reading translates an
 * opened file straight into the caller's memory buffer. Writing goes through a temporary file
 * beside the target, which replaces the target only after translation, sync and close have all
 * succeeded.
 */
#include "TranslationUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "File.h"

namespace {

// A temporary file beside path, created with the permissions a new file at
// path would get (the process's umask applies); removed unless kept.
class TemporaryFile {
public:
	explicit TemporaryFile(const std::string& path)
	{
		std::random_device random;
		// O_EXCL refuses a name already in use, and only that error leads to another random
		// suffix, as in "out.png.tmp-0012ab3f". Other errors would recur, so they end the loop at
		// once.
		for (int attempt = 0; attempt < 100 && fFd < 0; attempt++) {
			char suffix[32];
			snprintf(suffix, sizeof(suffix), ".tmp-%08x", unsigned(random()));
			fPath = path + suffix;
			fFd = open(fPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
			if (fFd < 0 && errno != EEXIST)
				break;
		}
		fStatus = fFd < 0 ? status_t(StatusFromErrno(errno)) : B_OK;
	}

	~TemporaryFile()
	{
		if (fFd >= 0)
			close(fFd);
		if (!fKept)
			unlink(fPath.c_str());
	}

	status_t InitCheck() const { return fStatus; }
	int Descriptor() const { return fFd; }

	// Closes the file and renames it over target.
	status_t Keep(const std::string& target)
	{
		// Syncing before the rename keeps the target's name from pointing at data not yet on disk
		// after a crash.
		if (fsync(fFd) != 0 || close(fFd) != 0) {
			fFd = -1;
			return StatusFromErrno(errno);
		}
		// Keeps the destructor from closing the same descriptor number twice.
		fFd = -1;
		if (rename(fPath.c_str(), target.c_str()) != 0)
			return StatusFromErrno(errno);
		fKept = true;
		return B_OK;
	}

private:
	std::string fPath;
	int fFd = -1;
	status_t fStatus = B_NO_INIT;
	// Set only after the rename; until then the destructor removes fPath.
	bool fKept = false;
};

}  // namespace

status_t BTranslationUtils::GetBitmapStream(const char* path, BMallocIO* outBits,
	BTranslatorRoster* roster, BMessage* ioExtension)
{
	if (path == nullptr || outBits == nullptr)
		return B_BAD_VALUE;
	if (roster == nullptr)
		roster = BTranslatorRoster::Default();
	BFile file(path, B_READ_ONLY);
	if (status_t status = file.InitCheck(); status != B_OK)
		return status;
	// Cleared only after the file has opened, so a bad path leaves the caller's buffer as it was.
	outBits->SetSize(0);
	outBits->Seek(0, SEEK_SET);
	status_t status = roster->Translate(&file, nullptr, ioExtension, outBits, B_TRANSLATOR_BITMAP);
	// Rewinds after a failed translation too; the contents count only when the status is B_OK.
	outBits->Seek(0, SEEK_SET);
	return status;
}

status_t BTranslationUtils::PutBitmapStream(BPositionIO* bits, const char* path, uint32 type,
	BTranslatorRoster* roster, BMessage* ioExtension)
{
	if (bits == nullptr || path == nullptr)
		return B_BAD_VALUE;
	if (roster == nullptr)
		roster = BTranslatorRoster::Default();
	TemporaryFile temporary(path);
	if (status_t status = temporary.InitCheck(); status != B_OK)
		return status;
	BFile output;
	if (status_t status = output.SetToDescriptor(temporary.Descriptor(), B_WRITE_ONLY);
		status != B_OK)
		return status;
	bits->Seek(0, SEEK_SET);
	status_t status = roster->Translate(bits, nullptr, ioExtension, &output, type);
	// Sync runs even after a failed translation, but its status is used only if the translation
	// succeeded, so the first error is the one returned.
	if (status_t synced = output.Sync(); status == B_OK)
		status = synced;
	if (status != B_OK)
		return status;
	return temporary.Keep(path);
}
