// What a translation does to OUT: a failure never destroys it, success
// replaces it whole; standard output, FIFOs and devices are streamed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "BitmapHeaderBytes.h"
#include "CliSupport.h"
#include "FrontFixtures.h"
#include "OutputFile.h"

namespace {

class OutputFiles : public CliTest { };

}  // namespace

TEST_F(OutputFiles, AFailedTranslationLeavesOutAsItWas)
{
	std::string bits = File("in.bits", SmallBits());
	std::string cutGif = File("cut.gif", CutGif());
	// A header that promises 8 bytes of pixels and holds none.
	std::string cutBits = File("cut.bits", BitmapHeaderBytes(0, 0, 0, 1, 4, 0x2008, 8));
	const std::string kept = "the user's own bytes\n";
	struct Case {
		std::vector<std::string> arguments;
	};
	const std::vector<Case> cases = {
		{{"--to", "gif", "--set", "int32:palette=9", bits}},
		{{"--to", "bits", cutGif}},
		{{"--to", "kmed", cutGif}},
		{{"--to", "xpm", cutBits}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::PrintToString(test.arguments));
		std::string existing = File("existing.out", kept);
		std::set<std::string> before = Listing();
		std::vector<std::string> arguments = {"translate"};
		arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());

		arguments.push_back(existing);
		CommandResult replaced = RunTranskit(arguments);
		EXPECT_EQ(replaced.exitCode, 1) << replaced.err;
		EXPECT_EQ(Contents(existing), kept);
		EXPECT_EQ(Listing(), before);

		arguments.back() = Path("new.out");
		CommandResult created = RunTranskit(arguments);
		EXPECT_EQ(created.exitCode, 1) << created.err;
		EXPECT_EQ(Listing(), before) << "no OUT, no temporary file";
	}
}

TEST_F(OutputFiles, SuccessReplacesOutWholeWithTheUsualPermissions)
{
	std::string bits = File("in.bits", SmallBits());
	std::string out = File("out.bits", "old and longer than the new contents, by far........");
	CommandResult result = RunTranskit({"translate", "--to", "bits", bits, out});
	ASSERT_EQ(result.exitCode, 0) << result.err;
	EXPECT_EQ(Contents(out), SmallBits());

	// A new file gets 0666 less the umask; a replaced one keeps its bits; a
	// symbolic link stays a link and its target is replaced.
	mode_t old = umask(027);
	CommandResult fresh = RunTranskit({"translate", "--to", "bits", bits, Path("new.bits")});
	umask(old);
	EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
	EXPECT_EQ(FileMode(Path("new.bits")), 0640);

	chmod(out.c_str(), 0600);
	EXPECT_EQ(RunTranskit({"translate", "--to", "bits", bits, out}).exitCode, 0);
	EXPECT_EQ(FileMode(out), 0600);
	// A write-only OUT is taken, and stays write-only.
	chmod(out.c_str(), 0200);
	CommandResult writeOnly = RunTranskit({"translate", "--to", "xpm", "--force", bits, out});
	EXPECT_EQ(writeOnly.exitCode, 0) << writeOnly.err;
	EXPECT_EQ(FileMode(out), 0200);
	chmod(out.c_str(), 0600);
	EXPECT_EQ(Contents(out).substr(0, 9), "/* XPM */");

	std::string target = File("target.bits", "old");
	ASSERT_EQ(symlink("target.bits", Path("link.bits").c_str()), 0);
	EXPECT_EQ(RunTranskit({"translate", "--to", "bits", bits, Path("link.bits")}).exitCode, 0);
	struct stat info;
	ASSERT_EQ(lstat(Path("link.bits").c_str(), &info), 0);
	EXPECT_TRUE(S_ISLNK(info.st_mode));
	EXPECT_EQ(Contents(target), SmallBits());

	// The longest name a directory takes still gets its temporary file.
	std::string longest = Path(std::string(255, 'n'));
	CommandResult longName = RunTranskit({"translate", "--to", "bits", bits, longest});
	EXPECT_EQ(longName.exitCode, 0) << longName.err;
	EXPECT_EQ(Contents(longest), SmallBits());

	// A directory that cannot take a new file: OUT as it was.
	std::string locked = Path("locked");
	ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
	std::string inside = locked + "/out.bits";
	WriteFileBytes(inside, {'k'});
	chmod(locked.c_str(), 0555);
	CommandResult refused = RunTranskit({"translate", "--to", "bits", bits, inside});
	chmod(locked.c_str(), 0755);
	if (geteuid() != 0) {
		EXPECT_EQ(refused.exitCode, 1);
		EXPECT_NE(refused.err.find(inside), std::string::npos) << refused.err;
		EXPECT_EQ(Contents(inside), "k");
	}
}

TEST_F(OutputFiles, StandardOutputFifosAndDevicesAreStreamed)
{
	std::string bits = File("in.bits", SmallBits());
	CommandResult null = RunTranskit({"translate", "--to", "bits", bits, "/dev/null"});
	EXPECT_EQ(null.exitCode, 0) << null.err;

	// A FIFO is written as it is, opened write-only: its reader gets the
	// bytes, no temporary file appears beside it.
	std::string fifo = Path("pipe");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string received;
	std::thread reader([&] {
		int fd = open(fifo.c_str(), O_RDONLY);
		char buffer[256];
		ssize_t count;
		while ((count = read(fd, buffer, sizeof(buffer))) > 0)
			received.append(buffer, size_t(count));
		close(fd);
	});
	CommandResult piped = RunTranskit({"translate", "--to", "bits", bits, fifo});
	reader.join();
	EXPECT_EQ(piped.exitCode, 0) << piped.err;
	EXPECT_EQ(received, SmallBits());
	EXPECT_EQ(Listing(), (std::set<std::string>{"in.bits", "pipe"}));

	// "-" streams: what the add-on wrote before it failed stays written.
	CommandResult cut = RunTranskit({"translate", "--to", "xpm", "-", "-"},
		BitmapHeaderBytes(0, 0, 1, 1, 8, 0x2008, 16) + std::string(8, '\x7f'));
	EXPECT_EQ(cut.exitCode, 1);
}

TEST_F(OutputFiles, AFailedFrameRemovesTheFramesOfTheRun)
{
	std::string gif = SourcePath("tests/fixtures/gif/dijit-loading.gif");
	std::string out = Path("f.png");
	CommandResult whole = RunTranskit({"translate", "--to", "png", "--via", "kmed", gif, out});
	ASSERT_EQ(whole.exitCode, 0) << whole.err;
	EXPECT_EQ(Listing().size(), 4u);
	for (int frame = 1; frame <= 4; frame++)
		ASSERT_EQ(unlink(Path("f-000" + std::to_string(frame) + ".png").c_str()), 0);

	// Frame 3's name is taken by a directory: the run fails there, frame 1
	// (which existed) is as it was, frame 2 (new) is not left behind.
	File("f-0001.png", "mine");
	ASSERT_EQ(mkdir(Path("f-0003.png").c_str(), 0755), 0);
	std::set<std::string> before = Listing();
	CommandResult failed = RunTranskit({"translate", "--to", "png", "--via", "kmed", gif, out});
	EXPECT_EQ(failed.exitCode, 1);
	EXPECT_NE(failed.err.find(Path("f-0003.png")), std::string::npos) << failed.err;
	EXPECT_EQ(Listing(), before);
	EXPECT_EQ(Contents(Path("f-0001.png")), "mine");
}

// The frames of an animation wait in their temporaries until all are whole:
// more of them than the process may hold files open are still written.
TEST_F(OutputFiles, MoreFramesThanOpenFilesAreWritten)
{
	ASSERT_EQ(mkdir(Path("frames").c_str(), 0755), 0);
	const int kFrames = 150;
	for (int frame = 0; frame < kFrames; frame++) {
		char name[32];
		snprintf(name, sizeof(name), "frames/%03d.bits", frame);
		File(name, SmallBits());
	}
	CommandResult made = RunShell("$TRANSKIT animate frames long.gif", fDir);
	ASSERT_EQ(made.exitCode, 0) << made.err;
	CommandResult split
		= RunShell("ulimit -n 64 && $TRANSKIT translate --to png --via kmed long.gif f.png", fDir);
	EXPECT_EQ(split.exitCode, 0) << split.err;
	std::set<std::string> listing = Listing();
	EXPECT_EQ(listing.size(), size_t(kFrames) + 2) << *listing.rbegin();
	EXPECT_EQ(listing.count("f-0150.png"), 1u);
}

TEST_F(OutputFiles, DiscardedOrDestroyedTemporariesGo)
{
	std::string out = File("o", "before");
	{
		OutputFile file;
		std::string error;
		ASSERT_EQ(file.Open(out, &error), B_OK) << error;
		EXPECT_TRUE(file.IsReplaced());
		EXPECT_EQ(file.Stream()->Write("after", 5), 5);
		EXPECT_EQ(Listing().size(), 2u);
	}
	EXPECT_EQ(Listing(), (std::set<std::string>{"o"}));
	EXPECT_EQ(Contents(out), "before");

	OutputFile file;
	std::string error;
	ASSERT_EQ(file.Open(out, &error), B_OK);
	EXPECT_EQ(file.Stream()->Write("after", 5), 5);
	EXPECT_EQ(file.Commit(&error), B_OK) << error;
	EXPECT_EQ(Contents(out), "after");
	EXPECT_EQ(Listing(), (std::set<std::string>{"o"}));
}

// panel --png writes its picture as translate writes OUT: a failed write
// leaves an existing file as it was and no temporary behind, and the
// message names the file and ends with the status.
TEST_F(OutputFiles, APanelPictureIsWrittenWholeOrNotAtAll)
{
	std::string keep = File("keep.png", "keep");
	CommandResult cut
		= RunShell("trap '' XFSZ; ulimit -f 4; $TRANSKIT panel Wicket --png keep.png", fDir);
	EXPECT_EQ(cut.exitCode, 1) << cut.err;
	EXPECT_EQ(cut.err.substr(0, 32), "transkit: keep.png: cannot write") << cut.err;
	EXPECT_EQ(Contents(keep), "keep");
	EXPECT_EQ(Listing(), std::set<std::string>{"keep.png"});

	CommandResult full = RunTranskit({"panel", "Wicket", "--png", "/dev/full"});
	EXPECT_EQ(full.exitCode, 1);
	// The first line: a sanitizer build may add its own report after it.
	EXPECT_EQ(full.err.substr(0, full.err.find('\n') + 1),
		"transkit: /dev/full: cannot write: no space left on the device:"
		" B_DEVICE_FULL (0x80006007)\n");

	CommandResult whole = RunTranskit({"panel", "Wicket", "--png", keep});
	EXPECT_EQ(whole.exitCode, 0) << whole.err;
	EXPECT_EQ(Contents(keep).substr(0, 4), "\x89PNG");
	EXPECT_EQ(Listing(), std::set<std::string>{"keep.png"});
}

// An OUT that is a link to no file yet makes the file where the link leads
// (as the shell's > does) and the link stays; a link into a missing
// directory or a loop of links is a failure that leaves the link.
TEST_F(OutputFiles, ALinkToNoFileIsFollowedAndStays)
{
	std::string bits = File("in.bits", SmallBits());
	ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
	ASSERT_EQ(symlink("sub/new.bits", Path("link").c_str()), 0);
	ASSERT_EQ(symlink("nowhere/x.bits", Path("astray").c_str()), 0);
	ASSERT_EQ(symlink("loop", Path("loop").c_str()), 0);
	CommandResult made = RunTranskit({"translate", "--to", "bits", bits, Path("link")});
	EXPECT_EQ(made.exitCode, 0) << made.err;
	EXPECT_EQ(Contents(Path("sub/new.bits")), SmallBits());
	struct stat info;
	ASSERT_EQ(lstat(Path("link").c_str(), &info), 0);
	EXPECT_TRUE(S_ISLNK(info.st_mode));
	for (const char* name : {"astray", "loop"}) {
		CommandResult failed = RunTranskit({"translate", "--to", "bits", bits, Path(name)});
		EXPECT_EQ(failed.exitCode, 1) << name;
		EXPECT_EQ(failed.err.find("transkit: " + Path(name) + ": cannot create: "), 0u)
			<< failed.err;
		ASSERT_EQ(lstat(Path(name).c_str(), &info), 0);
		EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
	}
	CommandResult looped = RunTranskit({"translate", "--to", "bits", bits, Path("loop")});
	EXPECT_NE(looped.err.find(": too many levels of symbolic links: B_LINK_LIMIT (0x8000600A)"),
		std::string::npos)
		<< looped.err;
	EXPECT_EQ(Listing(), (std::set<std::string>{"in.bits", "sub", "link", "astray", "loop"}));
}

// A translation ended by SIGTERM, SIGINT or SIGHUP leaves no temporary file
// behind and OUT as it was, and ends by that signal.
TEST_F(OutputFiles, ASignalLeavesNoTemporaryBehind)
{
	// A bitmap of noise takes the "best" palette a while to fit.
	const uint32 width = 1000;
	const uint32 height = 1000;
	std::string bits = BitmapHeaderBytes(0, 0, float(width - 1), float(height - 1), width * 4,
		0x2008, width * height * 4);
	uint32 seed = 12345;
	for (size_t i = 0; i < size_t(width) * height * 4; i++) {
		seed = seed * 1103515245 + 12345;
		bits += char(seed >> 24);
	}
	std::string in = File("noise.bits", bits);
	std::string out = File("out.gif", "keep");
	for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
		SCOPED_TRACE(signalNumber);
		pid_t child = fork();
		if (child == 0) {
			signal(SIGINT, SIG_DFL);
			int null = open("/dev/null", O_WRONLY);
			dup2(null, STDERR_FILENO);
			execl(TRANSKIT_BINARY, TRANSKIT_BINARY, "translate", "--to", "gif", "--set",
				"palette=best", "--set", "speed=1", "--set", "dither=true", in.c_str(), out.c_str(),
				static_cast<char*>(nullptr));
			_exit(127);
		}
		// Wait for the temporary file, then signal.
		bool seen = false;
		for (int i = 0; i < 5000 && !seen; i++) {
			seen = Listing().size() > 2;
			if (!seen)
				usleep(1000);
		}
		EXPECT_TRUE(seen) << "no temporary file appeared";
		kill(child, signalNumber);
		int status = 0;
		waitpid(child, &status, 0);
		if (seen) {
			EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
		}
		EXPECT_EQ(Listing(), (std::set<std::string>{"noise.bits", "out.gif"}));
		EXPECT_EQ(Contents(out), "keep");
	}
}

// So do the frames of --via kmed, held as temporaries until all are written,
// however many there are.
TEST_F(OutputFiles, ASignalLeavesNoFrameTemporaryBehind)
{
	const uint32 side = 300;
	std::string bits = BitmapHeaderBytes(0, 0, float(side - 1), float(side - 1), side * 4, 0x2008,
		side * side * 4);
	uint32 seed = 777;
	for (size_t i = 0; i < size_t(side) * side * 4; i++) {
		seed = seed * 1103515245 + 12345;
		bits += char((seed >> 24) | 0x80);
	}
	std::string noise = File("noise.bits", bits);
	std::vector<std::string> animate = {"animate", "--set", "palette=websafe"};
	// Enough frames that the signal finds many written and more to come,
	// with the frames written on every core at once.
	for (int i = 0; i < 400; i++)
		animate.push_back(noise);
	animate.push_back(Path("anim.gif"));
	ASSERT_EQ(RunTranskit(animate).exitCode, 0);

	pid_t child = fork();
	if (child == 0) {
		int null = open("/dev/null", O_WRONLY);
		dup2(null, STDOUT_FILENO);
		dup2(null, STDERR_FILENO);
		execl(TRANSKIT_BINARY, TRANSKIT_BINARY, "translate", "--to", "png", "--via", "kmed",
			"--compose", Path("anim.gif").c_str(), Path("frame").c_str(),
			static_cast<char*>(nullptr));
		_exit(127);
	}
	// More temporaries at once than one block of the handler's slots holds.
	bool seen = false;
	for (int i = 0; i < 20000 && !seen; i++) {
		seen = Listing().size() > 2 + 70;
		if (!seen)
			usleep(100);
	}
	kill(child, SIGTERM);
	int status = 0;
	waitpid(child, &status, 0);
	EXPECT_TRUE(seen) << "the frames were written too fast to be interrupted";
	if (seen) {
		EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
	}
	EXPECT_EQ(Listing(), (std::set<std::string>{"noise.bits", "anim.gif"}));
}

// A named OUT is a temporary file until the rename, thrown away on a
// failure: the GIF add-on writes a kmed stream there in one reading of the
// file, the header again with its frame count at the end (a second write
// at offset 0), the bytes those it writes to standard output, where it reads
// the file first.
TEST_F(OutputFiles, AKmedFileIsWrittenInOneReadingWithTheSameBytes)
{
	if (CommandOutput("command -v strace").empty())
		GTEST_SKIP() << "needs strace";
	if (kAddressSanitizer)
		GTEST_SKIP() << "LeakSanitizer cannot run under strace";
	std::string gif = SourcePath("tests/fixtures/gif/dijit-loading.gif");
	CommandResult named
		= RunShell("strace -f -e trace=pwrite64 -o calls.txt \"$TRANSKIT\" translate "
				   "--to kmed '"
				+ gif + "' named.kmed",
			fDir);
	ASSERT_EQ(named.exitCode, 0) << named.err;
	std::string calls = Contents(Path("calls.txt"));
	size_t first = calls.find("pwrite64(");
	ASSERT_NE(first, std::string::npos) << calls;
	EXPECT_NE(calls.find(", 48, 0) = 48", first + 1), std::string::npos) << calls;
	CommandResult streamed
		= RunShell("\"$TRANSKIT\" translate --to kmed '" + gif + "' - > streamed.kmed", fDir);
	ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
	std::string bytes = Contents(Path("named.kmed"));
	EXPECT_GT(bytes.size(), 48u);
	EXPECT_EQ(bytes, Contents(Path("streamed.kmed")));
}
