#include "InputOpening.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "File.h"
#include "StatusName.h"
#include "StreamInput.h"

namespace {

// A BFile over a descriptor opened here, closed with it.
class OwnedFile : public BFile {
public:
	explicit OwnedFile(int fd) :
		fFd(fd)
	{
		SetToDescriptor(fd, B_READ_ONLY);
	}
	~OwnedFile() override
	{
		Unset();
		close(fFd);
	}

private:
	int fFd;
};

// The terminals by their device numbers, so that no other device needs
// opening to tell: virtual consoles and serial ports (4), /dev/tty,
// /dev/console and /dev/ptmx (5), pseudo-terminals (136 to 143).
bool IsTerminalDevice(const struct stat& info)
{
	if (!S_ISCHR(info.st_mode))
		return false;
	unsigned number = major(info.st_rdev);
	return number == 4 || number == 5 || (number >= 136 && number <= 143);
}

// What a name that is not read is, for the message.
const char* KindWords(const struct stat& info)
{
	if (S_ISFIFO(info.st_mode))
		return "a FIFO";
	if (S_ISCHR(info.st_mode))
		return IsTerminalDevice(info) ? "a terminal" : "a character device";
	if (S_ISBLK(info.st_mode))
		return "a block device";
	if (S_ISSOCK(info.st_mode))
		return "a socket";
	return "not a regular file";
}

// Null when path may be opened under the policy, else the reason.
const char* Refusal(const struct stat& info, const LimitOptions& limits, InputUse use)
{
	if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
		return nullptr;
	if (use == InputUse::kFilesOnly)
		return "convert reads regular files only";
	if (S_ISSOCK(info.st_mode))
		return "a socket is not read";
	if (S_ISFIFO(info.st_mode) || IsTerminalDevice(info) || limits.deviceInputs)
		return nullptr;
	return "devices are read only with --allow-devices (or as '-', from standard input)";
}

status_t Refuse(const std::string& path, const struct stat& info, const char* reason,
	std::string* error)
{
	*error = "cannot open " + path + ": it is " + KindWords(info) + ", not a file; " + reason + ": "
		+ DescribeStatus(B_NOT_ALLOWED);
	return B_NOT_ALLOWED;
}

std::string Limited(const std::string& name, const LimitOptions& limits)
{
	return name + ": the input is larger than --max-input allows ("
		+ std::to_string(limits.maxInput) + " bytes): " + DescribeStatus(B_LIMIT_REACHED);
}

}  // namespace

namespace {

// What OpenChecked opened.
enum class Opened { kFile, kStream, kDirectory };

// Opens path under the policy: the descriptor (standard input for "-", not
// to be closed) and what it is; -1 with *status and *error on failure.
int OpenChecked(const std::string& path, const LimitOptions& limits, InputUse use, Opened* kind,
	std::string* error, status_t* status)
{
	*kind = Opened::kStream;
	if (path == "-")
		return STDIN_FILENO;
	// Refused without being opened; looked at again once open, as the
	// name may have changed meanwhile.
	struct stat info;
	if (stat(path.c_str(), &info) == 0) {
		if (const char* reason = Refusal(info, limits, use)) {
			*status = Refuse(path, info, reason, error);
			return -1;
		}
	}
	int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0 || fstat(fd, &info) != 0) {
		*status = StatusFromErrno(errno);
		*error = "cannot open " + path + ": " + StatusMessage(*status);
		if (fd >= 0)
			close(fd);
		return -1;
	}
	if (const char* reason = Refusal(info, limits, use)) {
		close(fd);
		*status = Refuse(path, info, reason, error);
		return -1;
	}
	if (S_ISDIR(info.st_mode)) {
		*kind = Opened::kDirectory;
		return fd;
	}
	// Reads wait for data again, as they would on any stream.
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	if (S_ISFIFO(info.st_mode)) {
		// Opened before its writer, a FIFO would read as empty: its first
		// bytes (or its writer closing it) are waited for, as a pipe's are.
		struct pollfd wait = {fd, POLLIN, 0};
		while (poll(&wait, 1, -1) < 0 && errno == EINTR) {
		}
	}
	if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode))
		*kind = Opened::kFile;
	return fd;
}

}  // namespace

std::unique_ptr<BPositionIO> OpenInput(const std::string& path, const LimitOptions& limits,
	std::string* error, status_t* status, InputUse use)
{
	status_t ignored;
	if (status == nullptr)
		status = &ignored;
	Opened kind;
	int fd = OpenChecked(path, limits, use, &kind, error, status);
	if (fd < 0)
		return nullptr;
	if (kind == Opened::kDirectory) {
		close(fd);
		*status = B_IS_A_DIRECTORY;
		*error = "cannot open " + path + ": " + StatusMessage(*status);
		return nullptr;
	}
	if (kind == Opened::kFile)
		return std::make_unique<OwnedFile>(fd);
	return std::make_unique<StreamInput>(fd, fd != STDIN_FILENO, limits.maxInput);
}

bool ReadInputText(const std::string& path, const LimitOptions& limits, std::string* text,
	std::string* error)
{
	status_t status = B_OK;
	Opened kind;
	// A directory fails at its first read ("cannot read").
	int fd = OpenChecked(path, limits, InputUse::kAny, &kind, error, &status);
	if (fd < 0)
		return false;
	struct Closer {
		int fd;
		~Closer()
		{
			if (fd != STDIN_FILENO)
				close(fd);
		}
	} closer{fd};
	const std::string name = path == "-" ? std::string("standard input") : path;
	std::unique_ptr<char[]> buffer(new char[65536]);
	for (;;) {
		ssize_t count = read(fd, buffer.get(), 65536);
		if (count < 0 && errno == EINTR)
			continue;
		if (count < 0) {
			*error = "cannot read " + name + ": " + StatusMessage(StatusFromErrno(errno));
			return false;
		}
		if (count == 0)
			return true;
		// Held whole, a list is bounded as a stream is, a file too.
		if (limits.maxInput > 0 && text->size() + size_t(count) > uint64(limits.maxInput)) {
			*error = Limited(name, limits);
			return false;
		}
		try {
			text->append(buffer.get(), size_t(count));
		} catch (const std::bad_alloc&) {
			*error = name + ": cannot hold it in memory: " + StatusMessage(B_NO_MEMORY);
			return false;
		}
	}
}

std::string InputReadProblem(const BPositionIO* source, const std::string& name,
	const LimitOptions& limits, status_t* status)
{
	const auto* stream = dynamic_cast<const StreamInput*>(source);
	if (stream == nullptr)
		return "";
	if (stream->LimitReached()) {
		*status = B_LIMIT_REACHED;
		return Limited(name, limits);
	}
	if (stream->MemoryError() != B_OK) {
		*status = stream->MemoryError();
		return name + ": cannot hold it in memory: " + StatusMessage(*status);
	}
	if (stream->ReadError() != B_OK) {
		*status = stream->ReadError();
		return name + ": cannot read: " + StatusMessage(*status);
	}
	return "";
}
