// The command line at its edges: standard output that cannot be written,
// inputs that cannot seek, panels that cannot start, any file name in JSON.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CliSupport.h"
#include "FrontFixtures.h"
#include "Json.h"

namespace {

class EdgeCases : public CliTest { };

// Runs transkit with standard output a pipe whose reading end is already
// closed and SIGPIPE ignored; returns the exit code and standard error.
CommandResult RunIntoClosedPipe(const std::vector<std::string>& arguments, const std::string& dir)
{
	CommandResult result;
	int ends[2];
	if (pipe(ends) != 0)
		return result;
	close(ends[0]);
	std::string err = dir + "/.pipe-stderr";
	pid_t child = fork();
	if (child == 0) {
		signal(SIGPIPE, SIG_IGN);
		dup2(ends[1], STDOUT_FILENO);
		int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(fd, STDERR_FILENO);
		std::vector<char*> argv = {const_cast<char*>(TRANSKIT_BINARY)};
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		execv(TRANSKIT_BINARY, argv.data());
		_exit(127);
	}
	close(ends[1]);
	int status = 0;
	waitpid(child, &status, 0);
	result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	std::vector<uint8> bytes = ReadFileBytes(err);
	result.err.assign(bytes.begin(), bytes.end());
	unlink(err.c_str());
	return result;
}

}  // namespace

TEST_F(EdgeCases, WhatCannotReachStandardOutputIsAFailure)
{
	File("a.gif", TinyGif());
	for (const char* script :
		{"$TRANSKIT list >/dev/full", "$TRANSKIT list >&-", "$TRANSKIT list --json >/dev/full",
			"$TRANSKIT identify --json a.gif >/dev/full", "$TRANSKIT identify a.gif >&-"}) {
		CommandResult result = RunShell(script, fDir);
		EXPECT_EQ(result.exitCode, 1) << script;
		EXPECT_NE(result.err.find("transkit: standard output: cannot write: "), std::string::npos)
			<< script << ": " << result.err;
	}
	// One message, with the status of the write that failed.
	CommandResult dry = RunShell("$TRANSKIT convert --to png --dry-run a.gif >/dev/full", fDir);
	EXPECT_EQ(dry.exitCode, 1);
	EXPECT_EQ(dry.err,
		"transkit: standard output: cannot write: no space left on the device:"
		" B_DEVICE_FULL (0x80006007)\n");

	// With SIGPIPE ignored a closed pipe is the write error it is, not the
	// add-on's B_DEVICE_FULL; likewise on the pass-through and XPM routes.
	File("in.bits", SmallBits());
	for (const char* type : {"gif", "bits", "xpm"}) {
		CommandResult closed
			= RunIntoClosedPipe({"translate", "--to", type, Path("in.bits"), "-"}, fDir);
		EXPECT_EQ(closed.exitCode, 1) << type;
		EXPECT_EQ(closed.err.find("B_DEVICE_FULL"), std::string::npos) << closed.err;
		EXPECT_NE(closed.err.find("standard output: cannot write: "), std::string::npos)
			<< type << ": " << closed.err;
	}
}

TEST_F(EdgeCases, InputsThatCannotSeekAreReadWhole)
{
	File("a.gif", TinyGif());
	const char* scripts[] = {
		"$TRANSKIT identify /dev/stdin <a.gif",
		"cat a.gif | $TRANSKIT translate --to bits /dev/stdin out.bits && cmp -s out.bits "
		"want.bits",
		"$TRANSKIT identify <(cat a.gif)",
		"$TRANSKIT translate --to bits <(cat a.gif) out.bits && cmp -s out.bits want.bits",
		("mkfifo fifo && { cat a.gif >fifo & } && $TRANSKIT translate --to bits fifo out.bits"
		 " && cmp -s out.bits want.bits; code=$?; rm -f fifo; exit $code"),
	};
	ASSERT_EQ(RunTranskit({"translate", "--to", "bits", Path("a.gif"), Path("want.bits")}).exitCode,
		0);
	for (const char* script : scripts) {
		CommandResult result = RunShell(script, fDir);
		EXPECT_EQ(result.exitCode, 0) << script << ": " << result.err;
		EXPECT_EQ(result.err, "") << script;
		unlink(Path("out.bits").c_str());
	}
}

TEST_F(EdgeCases, AnInputTooLargeToHoldIsNoMemory)
{
	if (kAddressSanitizer)
		GTEST_SKIP() << "an address-space limit does not suit the sanitizer";
	// Standard input is held as far as it is read: a copy of a bitmap
	// stream of 256 MiB reads it all, more than the address space allows,
	// and ends in a message, not an abort.
	File("big.header", BitmapHeaderBytes(0, 0, 4095, 16383, 16384, 0x2008, 16384u * 16384u));
	CommandResult result = RunShell("ulimit -v 100000; { cat big.header; head -c 256M /dev/zero; }"
									" | $TRANSKIT translate --to bits - /dev/null",
		fDir);
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_EQ(result.err,
		"transkit: standard input: cannot hold it in memory: not enough memory: B_NO_MEMORY "
		"(0x80000000)\n");
	// Identifying the same stream reads its first bytes only.
	CommandResult identified
		= RunShell("ulimit -v 100000; head -c 400M /dev/zero | $TRANSKIT identify -", fDir);
	EXPECT_EQ(identified.exitCode, 1);
	EXPECT_EQ(identified.out, "-: not identified: B_NO_TRANSLATOR (0x80004800)\n");
	EXPECT_EQ(identified.err, "");
}

TEST_F(EdgeCases, PanelFailsWithAStatusNeverAnAbort)
{
	for (const char* action : {"radio ", "radio   ", " radio", "check ", "type  =1"}) {
		CommandResult result
			= RunTranskit({"panel", "Wicket", "--do", action}, "", {"XDG_CONFIG_HOME=" + fDir});
		EXPECT_EQ(result.exitCode, 2) << "'" << action << "': " << result.err;
		EXPECT_NE(result.err.find("transkit: "), std::string::npos);
	}
	if (kAddressSanitizer)
		GTEST_SKIP() << "an address-space limit does not suit the sanitizer";
	// Too little address space for the window thread's stack.
	CommandResult starved
		= RunShell("export XDG_CONFIG_HOME=$PWD; ulimit -v 20000; $TRANSKIT panel Wicket", fDir);
	EXPECT_TRUE(starved.exitCode == 1 || starved.exitCode == 2) << starved.exitCode;
	EXPECT_NE(starved.err.find("transkit: "), std::string::npos) << starved.err;
	EXPECT_EQ(starved.err.find("terminate called"), std::string::npos) << starved.err;
}

TEST_F(EdgeCases, IdentifyJsonParsesForAnyFileName)
{
	// Names in UTF-8, in Latin-1, with a cut sequence, a surrogate, an
	// overlong slash, quotes, a backslash, a newline and a tab.
	const std::vector<std::string> names = {"caf\xc3\xa9.gif", "caf\xe9.gif", "cut\xe2\x82.gif",
		"sur\xed\xa0\x80.gif", "over\xc0\xaf.gif", "q\"b\\n\nt\t.gif", "\xf4\x90\x80\x80.gif"};
	std::string quoted;
	for (const std::string& name : names) {
		File(name, TinyGif());
		quoted += " $'";
		for (unsigned char c : name) {
			char escape[8];
			snprintf(escape, sizeof(escape), "\\x%02x", c);
			quoted += escape;
		}
		quoted += "'";
	}
	quoted += " $'missing-\\xff.gif'";
	// Python's strict UTF-8 decoder is the oracle: each line must parse, and
	// its "file" is the name's bytes read as UTF-8 with every byte outside a
	// well-formed sequence taken as the character of the same number.
	std::string script = "$TRANSKIT identify --json" + quoted
		+ " >lines.json; echo $? >code\n"
		  "python3 - "
		+ quoted
		+ " <<'END'\n"
		  "import codecs, json, os, sys\n"
		  "codecs.register_error('bytes', lambda e: (''.join(map(chr, e.object[e.start:e.end])), "
		  "e.end))\n"
		  "lines = open('lines.json', 'rb').read().split(b'\\n')[:-1]\n"
		  "assert len(lines) == len(sys.argv) - 1, lines\n"
		  "for line, name in zip(lines, sys.argv[1:]):\n"
		  "    want = os.fsencode(name).decode('utf-8', 'bytes')\n"
		  "    got = json.loads(line)['file']\n"
		  "    assert got == want, (got, want)\n"
		  "print(len(lines), 'lines')\n"
		  "END";
	CommandResult result = RunShell(script, fDir);
	EXPECT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(result.out, std::to_string(names.size() + 1) + " lines\n") << result.err;
	EXPECT_EQ(Contents(Path("code")), "1\n");  // the missing file

	EXPECT_EQ(JsonString("caf\xe9"), "\"caf\\u00e9\"");
	EXPECT_EQ(JsonString("caf\xc3\xa9 \xf0\x9f\x98\x80"), "\"caf\xc3\xa9 \xf0\x9f\x98\x80\"");
	EXPECT_EQ(JsonString(std::string("\0\x7f", 2)), "\"\\u0000\x7f\"");
}
