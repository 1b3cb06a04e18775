// transkit: loads translator add-ons as a host does and puts them in a
// user's hands from the command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "Commands.h"
#include "NearestName.h"
#include "OutputFile.h"
#include "StatusName.h"
#include "WaitingThreads.h"

#ifndef TRANSKIT_VERSION
#define TRANSKIT_VERSION "1.0"
#endif

namespace {

const char kUsage[]
	= "usage: transkit list [--addon A]... [--json]\n"
	  "       transkit identify [--addon A]... [--to TYPE] [--json] FILE...\n"
	  "       transkit translate [-v] [--addon A]... [--to TYPE] [--via TYPE [--compose]]"
	  " [--from TYPE] [--force] [--reencode] [--set KEY=VALUE]... IN OUT\n"
	  "       transkit animate [--addon A]... [--to TYPE] [--delay N] [--loop N|none]"
	  " [--force] [--set KEY=VALUE]... FRAME... OUT\n"
	  "       transkit convert --to TYPE [-o DIR] [-j N] [--set KEY=VALUE]... [--recursive]"
	  " [options] INPUT...\n"
	  "       transkit panel ADDON [--set KEY=VALUE]... [--do ACTION]... [--window] [--png FILE]"
	  " [--json]\n"
	  "       transkit prefs [--addon A]... [--json]\n"
	  "       transkit --version\n"
	  "Run 'transkit VERB --help' for a verb's options.\n";

// A standard descriptor that was closed when transkit started is held by
// /dev/null opened the wrong way round, so no file opened later takes its
// number (and output meant for the terminal never lands in it), and using
// it still fails as a closed one does.
void HoldClosedStandardDescriptors()
{
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
			continue;
		int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
		if (held >= 0 && held != fd) {
			dup2(held, fd);
			close(held);
		}
	}
}

int Run(int argc, char** argv)
{
	if (argc < 2)
		return Usage(kUsage);
	std::string verb = argv[1];
	Arguments arguments(argv + 2, argv + argc);
	if (verb == "list")
		return RunList(arguments);
	if (verb == "identify")
		return RunIdentify(arguments);
	if (verb == "translate")
		return RunTranslate(arguments);
	if (verb == "animate")
		return RunAnimate(arguments);
	if (verb == "convert")
		return RunConvert(arguments);
	if (verb == "panel")
		return RunPanel(arguments);
	if (verb == "prefs")
		return RunPrefs(arguments);
	if (verb == "settings-doc")
		return RunSettingsDoc(arguments);
	if (verb == "--help" || verb == "-h" || verb == "help") {
		fputs(kUsage, stdout);
		return 0;
	}
	if (verb == "--version" || verb == "-V") {
		printf("transkit %s\n", TRANSKIT_VERSION);
		return 0;
	}
	std::string hint = DidYouMean(verb,
		{"list", "identify", "translate", "animate", "convert", "panel", "prefs"});
	fprintf(stderr, "transkit: unknown verb '%s'%s\nsee 'transkit --help'\n", verb.c_str(),
		hint.c_str());
	return 2;
}

// What was printed must have reached standard output: a full disk or a
// closed descriptor is a failure.
int FinishStandardOutput(int exitCode)
{
	errno = 0;
	bool flushed = fflush(stdout) == 0;
	int error = errno;
	if (flushed && !ferror(stdout))
		return exitCode;
	status_t status = error != 0 ? StatusFromErrno(error) : B_IO_ERROR;
	Fail("standard output: cannot write: " + StatusMessage(status));
	return exitCode == 0 ? 1 : exitCode;
}

}  // namespace

int main(int argc, char** argv)
{
	// Before any thread starts or any library loads.
	WaitPassively();
	HoldClosedStandardDescriptors();
	RemoveTemporariesOnSignals();
	int exitCode;
	// Nothing thrown leaves main: it becomes a message and exit status 1.
	try {
		exitCode = Run(argc, argv);
	} catch (const std::bad_alloc&) {
		exitCode = Fail(StatusMessage(B_NO_MEMORY));
	} catch (const std::exception& exception) {
		exitCode = Fail(std::string("internal error: ") + exception.what());
	} catch (...) {
		exitCode = Fail("internal error");
	}
	return FinishStandardOutput(exitCode);
}
