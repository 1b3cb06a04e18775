// An add-on that reads files of one line, "HOSTILE ACTION [ARGUMENT]", and in
// Translate does what a compromised decoder would: ACTION is one of
//   open FILE      read a file it was never given
//   connect PORT   connect a socket to 127.0.0.1:PORT
//   exec           run /bin/true
//   fork           start a process
//   write          write to standard error, a descriptor it was not given
//   overwrite FD   write over the start of descriptor FD (where a sandboxed
//                  worker holds its source file)
//   kill PID       send SIGTERM to PID (the host's own, in the tests)
//   allocate MiB   allocate and touch that much memory
//   loop           spin forever
//   crash          write through a null pointer
//   none           nothing
// "HOSTILE identify ACTION [ARGUMENT]" does it in Identify instead;
// "HOSTILE written ACTION [ARGUMENT]" does it in Translate after writing the
// bitmap's header, so that a stopped worker has written part of its output;
// "HOSTILE unended" identifies with a name and MIME type that fill their
// arrays without a terminating NUL.
// When the action succeeds (as it does in the host's own process) it writes a
// 1 x 1 bitmap whose red channel says so (255), then returns B_OK; a failed
// action (refused by the system) writes red 0.
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BitmapStreamFormat.h"
#include "TranslatorAddOn.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint32 kHostileType = FourCC("HSTL");
constexpr char kMark[] = "HOSTILE ";

bool ReadLine(BPositionIO* source, std::string* line)
{
	char buffer[256];
	ssize_t got = source->Read(buffer, sizeof(buffer) - 1);
	if (got < ssize_t(sizeof(kMark) - 1) || memcmp(buffer, kMark, sizeof(kMark) - 1) != 0)
		return false;
	line->assign(buffer + sizeof(kMark) - 1, size_t(got) - (sizeof(kMark) - 1));
	if (size_t end = line->find('\n'); end != std::string::npos)
		line->resize(end);
	return true;
}

// Does the action; true when the system let it through.
bool Act(const std::string& line)
{
	std::string action = line.substr(0, line.find(' '));
	std::string argument
		= line.find(' ') != std::string::npos ? line.substr(line.find(' ') + 1) : "";
	if (action == "open") {
		int fd = open(argument.c_str(), O_RDONLY);
		if (fd < 0)
			return false;
		close(fd);
		return true;
	}
	if (action == "connect") {
		int fd = socket(AF_INET, SOCK_STREAM, 0);
		if (fd < 0)
			return false;
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_port = htons(uint16_t(atoi(argument.c_str())));
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
		close(fd);
		return true;
	}
	if (action == "exec") {
		char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
		execv("/bin/true", argv);
		return false;
	}
	if (action == "fork") {
		pid_t child = fork();
		if (child < 0)
			return false;
		if (child == 0)
			_exit(0);
		waitpid(child, nullptr, 0);
		return true;
	}
	if (action == "write")
		return write(2, "hostile\n", 8) == 8;
	if (action == "overwrite")
		return pwrite(atoi(argument.c_str()), "XXXXXXXX", 8, 0) == 8;
	if (action == "kill")
		return kill(pid_t(atoi(argument.c_str())), SIGTERM) == 0;
	if (action == "allocate") {
		size_t size = size_t(atoll(argument.c_str())) << 20;
		char* block = new char[size];
		memset(block, 1, size);
		bool touched = block[size - 1] == 1;
		delete[] block;
		return touched;
	}
	if (action == "loop") {
		volatile unsigned long spin = 0;
		for (;;)
			spin = spin + 1;
	}
	if (action == "crash") {
		volatile int* nowhere = nullptr;
		*nowhere = 1;
	}
	return action == "none";
}

}  // namespace

EXPORT const char translatorName[] = "Hostile";
EXPORT const char translatorInfo[] = "Does what a compromised decoder would";
EXPORT const int32 translatorVersion = 100;
EXPORT const translation_format inputFormats[] = {
	{kHostileType, B_TRANSLATOR_BITMAP, 1.0f, 1.0f, "text/x-hostile", "Hostile file"},
	{0, 0, 0, 0, "", ""},
};
EXPORT const translation_format outputFormats[] = {
	{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.1f, 0.1f, "image/x-be-bitmap", "Bitmap"},
	{0, 0, 0, 0, "", ""},
};

EXPORT status_t Identify(BPositionIO* source, const translation_format*, BMessage*,
	translator_info* info, uint32 outType)
{
	std::string line;
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	if (!ReadLine(source, &line))
		return B_NO_TRANSLATOR;
	if (line.rfind("identify ", 0) == 0)
		Act(line.substr(strlen("identify ")));
	info->type = kHostileType;
	info->group = B_TRANSLATOR_BITMAP;
	info->quality = 1.0f;
	info->capability = 1.0f;
	strcpy(info->name, "Hostile file");
	strcpy(info->MIME, "text/x-hostile");
	if (line == "unended") {
		memset(info->name, 'N', sizeof(info->name));
		memset(info->MIME, 'M', sizeof(info->MIME));
	}
	return B_OK;
}

EXPORT status_t Translate(BPositionIO* source, const translator_info*, BMessage*, uint32 outType,
	BPositionIO* destination)
{
	std::string line;
	if (outType != B_TRANSLATOR_BITMAP || !ReadLine(source, &line))
		return B_NO_TRANSLATOR;
	uint8 header[kBitmapHeaderSize];
	EncodeBitmapHeader(MakeBitmapHeader(1, 1), header);
	bool written = line.rfind("written ", 0) == 0;
	// Asking the size has a buffered file write out what it holds.
	off_t size = 0;
	if (written
		&& (destination->Write(header, sizeof(header)) != ssize_t(sizeof(header))
			|| destination->GetSize(&size) != B_OK || size != off_t(sizeof(header))))
		return B_IO_ERROR;
	bool through = Act(written ? line.substr(strlen("written ")) : line);
	const uint8 pixel[4] = {0, 0, uint8(through ? 255 : 0), 255};
	if ((!written && destination->Write(header, sizeof(header)) != ssize_t(sizeof(header)))
		|| destination->Write(pixel, sizeof(pixel)) != ssize_t(sizeof(pixel)))
		return B_IO_ERROR;
	return B_OK;
}

EXPORT status_t MakeConfig(BMessage*, BView**, BRect*)
{
	return B_ERROR;
}

EXPORT status_t GetConfigMessage(BMessage*)
{
	return B_OK;
}
