// A hostile add-on under the sandbox: each forbidden thing it tries stops its
// worker, is reported for that file in plain words with B_ADDON_STOPPED,
// leaves nothing written, and the next file of the batch converts. Without
// the sandbox the same files get through, which is what the sandbox is for.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "CliSupport.h"
#include "TestFiles.h"

namespace {

// The add-ons a script loads: the real ones and the hostile one.
const std::string kAddOns = "export TRANSKIT_ADDONS='" ADDON_DIR ":" HOSTILE_ADDON "'\n";

struct Forbidden {
	const char* file;
	const char* line;  // the file's content, "$$" being the host's pid
	const char* words;  // what the host says of the stopped worker
};

const Forbidden kForbidden[] = {
	{"open.hstl", "HOSTILE open /etc/passwd", "it tried a forbidden call (openat)"},
	{"connect.hstl", "HOSTILE connect 9", "it tried a forbidden call (socket)"},
	{"exec.hstl", "HOSTILE exec", "it tried a forbidden call (execve)"},
	{"fork.hstl", "HOSTILE fork", "it tried a forbidden call (clone)"},
	{"write.hstl", "HOSTILE write", "it tried a forbidden call (write)"},
	{"overwrite.hstl", "HOSTILE overwrite 6", "it tried a forbidden call (pwrite64)"},
	{"kill.hstl", "HOSTILE kill $$", "it tried a forbidden call (kill)"},
	{"allocate.hstl", "HOSTILE allocate 1024", "it went past its memory limit (256 MiB)"},
	{"loop.hstl", "HOSTILE loop", "it ran past its CPU time limit (1 s)"},
	{"crash.hstl", "HOSTILE crash", "it crashed (SIGSEGV)"},
};

// The shell lines that write each file, the host's pid where asked: each
// script ends in exec, so $$ is the transkit it runs.
std::string WriteFiles()
{
	std::string script;
	for (const Forbidden& one : kForbidden)
		script += std::string("echo \"") + one.line + "\" > " + one.file + "\n";
	return script;
}

const std::string kLimits = " --max-cpu 1 --max-worker-memory 256M ";

std::string Stopped(const std::string& file, const std::string& words)
{
	return "transkit: " + file + ": the add-on was stopped: " + words
		+ ": B_ADDON_STOPPED (0x80004802)\n";
}

class Sandbox : public CliTest {
protected:
	void SetUp() override
	{
#ifdef SANDBOX_UNDER_SANITIZERS
		GTEST_SKIP() << "workers cannot run under the sanitizers (shadow memory, own allocator)";
#endif
		CliTest::SetUp();
	}
};

}  // namespace

TEST_F(Sandbox, EachForbiddenThingIsStoppedAndReported)
{
	for (const Forbidden& one : kForbidden) {
		std::string script = kAddOns + WriteFiles() + "exec \"$TRANSKIT\" translate --sandbox"
			+ kLimits + "--to png " + one.file + " out.png";
		CommandResult result = RunShell(script, fDir);
		EXPECT_EQ(result.exitCode, 1) << one.file;
		EXPECT_EQ(result.err, Stopped(one.file, one.words)) << one.file;
		struct stat info;
		EXPECT_NE(stat(Path("out.png").c_str(), &info), 0) << one.file << ": out.png was written";
		// The source, which the worker reads where it lies, is as it was.
		if (std::string(one.line).find("$$") == std::string::npos) {
			EXPECT_EQ(Contents(Path(one.file)), std::string(one.line) + "\n") << one.file;
		}
	}
}

// A named output is a temporary file the worker writes itself: the PNG's
// bytes are written once, by a process other than transkit (no memory file
// copied out afterwards), for translate and for each file of a convert.
// And the writer of the bitmap between the two add-ons is found in the call
// that made it: transkit asks the worker to identify the source file (slot
// 2), never the bitmap it keeps in a memory slot (0 or 1).
TEST_F(Sandbox, TheWorkerWritesTheOutputFileItself)
{
	if (CommandOutput("command -v strace").empty())
		GTEST_SKIP() << "needs strace";
	std::string gif = SourcePath("samples/plain.gif");
	for (const std::string verb : {"translate --sandbox --to png in.gif out.png",
			 "convert --sandbox -j 2 --to png -o out in.gif again.gif"}) {
		std::string script = "cp '" + gif + "' in.gif; cp '" + gif + "' again.gif\n"
			+ "\"$TRANSKIT\" translate --no-sandbox --to png in.gif plain.png || exit 90\n"
			+ "exec strace -f -e trace=execve,write,pwrite64,writev,sendmsg,sendto -o calls.txt "
			  "\"$TRANSKIT\" "
			+ verb;
		CommandResult result = RunShell(script, fDir);
		ASSERT_EQ(result.exitCode, 0) << verb << ": " << result.err;
		std::ifstream calls(Path("calls.txt"));
		std::string host;
		int written = 0;
		int identified = 0;
		// A request's magic, its operation (5: identify by every add-on), its
		// add-on and its source slot, as strace quotes them.
		const std::regex identify(R"("1rwk\\5\\0\\0\\0\\0\\0\\0\\0\\([0-9])\\0\\0\\0)");
		for (std::string line; std::getline(calls, line);) {
			std::string pid = line.substr(0, line.find(' '));
			if (host.empty())
				host = pid;  // the first call is transkit's execve
			std::smatch slot;
			if (std::regex_search(line, slot, identify)) {
				identified++;
				EXPECT_EQ(slot[1].str(), "2") << verb << ": " << line;
			}
			if (line.find("\"\\211PNG\\r\\n") == std::string::npos)
				continue;
			written++;
			EXPECT_NE(pid, host) << verb << ": " << line;
		}
		EXPECT_EQ(written, verb.rfind("convert", 0) == 0 ? 2 : 1) << verb;
		EXPECT_GT(identified, 0) << verb;
		bool batch = verb.rfind("convert", 0) == 0;
		std::string plain = Contents(Path("plain.png"));
		ASSERT_FALSE(plain.empty());
		for (const char* out : batch ? std::vector<const char*>{"out/in.png", "out/again.png"}
									 : std::vector<const char*>{"out.png"})
			EXPECT_EQ(Contents(Path(out)), plain) << verb << ": " << out;
	}
}

TEST_F(Sandbox, IdentifyTellsAStoppedAddOnAndGoesOn)
{
	// The add-on crashes in Identify: the file is reported, the next one is
	// identified by a fresh worker; the JSON line carries the status.
	std::string script = kAddOns + "echo 'HOSTILE identify crash' > early.hstl\n"
		+ "\"$TRANSKIT\" identify --sandbox early.hstl '" + SourcePath("samples/plain.gif")
		+ "'; echo \"status $?\"\n" + "exec \"$TRANSKIT\" identify --sandbox --json early.hstl";
	CommandResult result = RunShell(script, fDir);
	EXPECT_EQ(result.err,
		Stopped("early.hstl", "it crashed (SIGSEGV)")
			+ Stopped("early.hstl", "it crashed (SIGSEGV)"));
	EXPECT_NE(result.out.find("plain.gif: GIF image"), std::string::npos) << result.out;
	EXPECT_NE(result.out.find("status 1\n"), std::string::npos) << result.out;
	EXPECT_NE(result.out.find("{\"file\":\"early.hstl\",\"status\":-2147465214,"
							  "\"status_name\":\"B_ADDON_STOPPED\"}"),
		std::string::npos)
		<< result.out;
	EXPECT_EQ(result.exitCode, 1);
}

TEST_F(Sandbox, ANameWithoutItsEndIsCutAtItsArray)
{
	// What the worker says is not trusted: a name and MIME type that fill
	// their arrays are read no further than the arrays.
	std::string script = kAddOns + "echo 'HOSTILE unended' > unended.hstl\n"
		+ "exec \"$TRANSKIT\" identify --sandbox unended.hstl";
	CommandResult result = RunShell(script, fDir);
	ASSERT_EQ(result.exitCode, 0) << result.err;
	const size_t length = sizeof(translator_info{}.name) - 1;
	EXPECT_NE(result.out.find("unended.hstl: " + std::string(length, 'N') + " ('HSTL'"),
		std::string::npos)
		<< result.out;
	EXPECT_NE(result.out.find(", " + std::string(sizeof(translator_info{}.MIME) - 1, 'M') + ")"),
		std::string::npos)
		<< result.out;
}

TEST_F(Sandbox, AMissingQuantizerIsToldAsWithoutTheSandbox)
{
	// libimagequant, which the GIF add-on loads on first use, hidden: the
	// Best palette says it is missing, not that the worker was stopped.
	std::string library
		= CommandOutput("ldconfig -p | awk '/libimagequant\\.so\\.0 / { print $NF; exit }'");
	while (!library.empty() && library.back() == '\n')
		library.pop_back();
	if (library.empty() || geteuid() != 0
		|| CommandOutput("unshare -m true 2>&1 && echo works").find("works") == std::string::npos)
		GTEST_SKIP() << "needs root, unshare and an installed libimagequant";
	std::string source = SourcePath("samples/sunset.bits");
	CommandResult result = RunShell("unshare -m sh -c \"mount --bind /dev/null '" + library
			+ "' && exec \\\"$TRANSKIT\\\" translate --sandbox --to gif --set palette=best '"
			+ source + "' best.gif\"",
		fDir);
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_EQ(result.err,
		"transkit: " + source
			+ ": the Best palette needs libimagequant.so.0, which cannot be loaded: "
			  "B_ENTRY_NOT_FOUND (0x80006003)\n");
}

TEST_F(Sandbox, AMissingFormatLibraryIsToldAsWithoutTheSandbox)
{
	// libjpeg, which the JPEG add-on opens on first use and the worker before
	// its filter, hidden: a JPEG says the library is missing.
	std::string library
		= CommandOutput("ldconfig -p | awk '/libjpeg\\.so\\.62 / { print $NF; exit }'");
	while (!library.empty() && library.back() == '\n')
		library.pop_back();
	if (library.empty() || geteuid() != 0
		|| CommandOutput("unshare -m true 2>&1 && echo works").find("works") == std::string::npos)
		GTEST_SKIP() << "needs root, unshare and an installed libjpeg";
	CommandResult made = RunShell("exec \"$TRANSKIT\" translate --to jpeg '"
			+ SourcePath("samples/sunset.bits") + "' s.jpeg",
		fDir);
	ASSERT_EQ(made.exitCode, 0) << made.err;
	CommandResult result = RunShell("unshare -m sh -c \"mount --bind /dev/null '" + library
			+ "' && exec \\\"$TRANSKIT\\\" translate --sandbox --to bits s.jpeg s.bits\"",
		fDir);
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_EQ(result.err,
		"transkit: s.jpeg: the JPEG Translator needs libjpeg.so.62, which cannot be loaded: "
		"B_ENTRY_NOT_FOUND (0x80006003)\n");
	EXPECT_TRUE(Contents(Path("s.bits")).empty()) << "nothing written";
}

TEST_F(Sandbox, WorksUnderTheShellsLowerLimits)
{
	// A shell's ulimit below what the worker asks for is kept, not an error;
	// few descriptors to spare still start one.
	for (const char* limit : {"ulimit -v 2000000", "ulimit -n 16", "ulimit -t 100"}) {
		std::string script = std::string(limit)
			+ "\nexec \"$TRANSKIT\" translate --sandbox --to png '"
			+ SourcePath("samples/plain.gif") + "' out.png";
		CommandResult result = RunShell(script, fDir);
		EXPECT_EQ(result.exitCode, 0) << limit << ": " << result.err;
		EXPECT_FALSE(Contents(Path("out.png")).empty()) << limit;
		unlink(Path("out.png").c_str());
	}
}

TEST_F(Sandbox, WithoutItTheSameFilesGetThrough)
{
	// In the host's own process the add-on reads the file, forks, writes on
	// standard error and kills the host; exec replaces transkit itself.
	const struct {
		const char* file;
		int exitCode;  // 128 + 15: killed by SIGTERM
		const char* err;  // null: what the shell says of it
	} cases[] = {
		{"open.hstl", 0, ""},
		{"fork.hstl", 0, ""},
		{"write.hstl", 0, "hostile\n"},
		{"kill.hstl", 143, nullptr},
	};
	for (const auto& one : cases) {
		std::string script = kAddOns + WriteFiles() + "exec \"$TRANSKIT\" translate --no-sandbox"
			+ " --to bits " + one.file + " out.bits";
		CommandResult result = RunShell(script, fDir);
		EXPECT_EQ(result.exitCode, one.exitCode) << one.file;
		if (one.err != nullptr) {
			EXPECT_EQ(result.err, one.err) << one.file;
		}
		if (one.exitCode == 0) {
			// The red channel of the one pixel: 255, the action went through.
			std::string out = Contents(Path("out.bits"));
			ASSERT_EQ(out.size(), 36u) << one.file;
			EXPECT_EQ(uint8(out[34]), 255) << one.file;
		}
	}
}

TEST_F(Sandbox, TheBatchGoesOnAfterEachStoppedWorker)
{
	// Real images among the hostile files: each of those converts exactly
	// as without the sandbox, on one thread (one worker after another) and
	// on three.
	std::string copy
		= "cp '" + SourcePath("samples") + "'/*.gif '" + SourcePath("samples") + "'/*.xpm .\n";
	for (const char* jobs : {"1", "3"}) {
		std::string script = kAddOns + "rm -rf plain sandboxed; " + copy + WriteFiles()
			+ "\"$TRANSKIT\" convert --no-sandbox --to png -o plain *.gif *.xpm || exit 90\n"
			+ "exec \"$TRANSKIT\" convert --sandbox -j " + jobs + kLimits
			+ "--to png -o sandboxed *.gif *.xpm *.hstl";
		CommandResult result = RunShell(script, fDir);
		EXPECT_EQ(result.exitCode, 1) << jobs;
		for (const Forbidden& one : kForbidden) {
			EXPECT_NE(result.err.find(Stopped(one.file, one.words)), std::string::npos)
				<< jobs << ": " << one.file << " in\n"
				<< result.err;
			std::string stem = std::string(one.file).substr(0, strlen(one.file) - 5);
			struct stat info;
			EXPECT_NE(stat(Path("sandboxed/" + stem + ".png").c_str(), &info), 0) << stem;
		}
		CommandResult same = RunShell("diff -r plain sandboxed | grep -v '^Only in sandboxed'"
									  " ; ls -A sandboxed | grep -v '[.]png$'",
			fDir);
		EXPECT_EQ(same.out, "") << jobs;
		EXPECT_EQ(Contents(Path("plain/plain.png")), Contents(Path("sandboxed/plain.png")));
		EXPECT_FALSE(Contents(Path("sandboxed/plain.png")).empty());
	}
}

TEST_F(Sandbox, WorkersKilledFromOutsideUnderLoadAreReportedFileByFile)
{
	// Sixty files on four threads while the worker processes of this run
	// (children of its transkit, found by parent) are killed as they come.
	// Whenever a kill lands, no file is lost or half written: each is
	// converted as without the sandbox or reported as stopped. Four files
	// keep their workers busy until they are killed, so kills land in calls.
	std::string script = kAddOns + "for i in $(seq -w 1 60); do cp '"
		+ SourcePath("samples/interlaced.gif") + "' f$i.gif; done\n"
		+ "for i in 1 2 3 4; do echo 'HOSTILE loop' > l$i.hstl; done\n"
		+ "\"$TRANSKIT\" convert --no-sandbox --to png -o plain f*.gif || exit 90\n"
		+ "\"$TRANSKIT\" convert --sandbox -j 4 --to png -o sandboxed f*.gif l*.hstl 2>err.txt &\n"
		+ "host=$!\n" + "for round in $(seq 1 200); do\n"
		+ "  for child in $(pgrep -P $host); do kill -9 $child 2>/dev/null; done\n"
		+ "  kill -0 $host 2>/dev/null || break\n" + "  sleep 0.01\n" + "done\n"
		+ "wait $host; echo \"status $?\"\n";
	CommandResult result = RunShell(script, fDir);
	ASSERT_EQ(result.out, "status 1\n");
	std::ifstream errors(Path("err.txt"));
	std::set<std::string> reported;
	for (std::string line; std::getline(errors, line);) {
		// A file's line names it; the closing lines count and time the run.
		const std::string prefix = "transkit: ";
		std::string name
			= line.substr(prefix.size(), line.find(": ", prefix.size()) - prefix.size());
		if (!std::regex_match(name, std::regex("f[0-9][0-9][.]gif|l[0-9][.]hstl"))) {
			EXPECT_TRUE(line.find(" files: ") != std::string::npos
				|| line.find(" kB out, ") != std::string::npos)
				<< line;
			continue;
		}
		EXPECT_EQ(line.find(prefix + name + ": the add-on was stopped: "), 0u) << line;
		reported.insert(name);
	}
	for (const char* looping : {"l1.hstl", "l2.hstl", "l3.hstl", "l4.hstl"})
		EXPECT_EQ(reported.count(looping), 1u) << looping;
	for (int i = 1; i <= 60; i++) {
		char name[16];
		snprintf(name, sizeof(name), "f%02d", i);
		std::string out = Contents(Path(std::string("sandboxed/") + name + ".png"));
		if (reported.count(std::string(name) + ".gif") != 0)
			EXPECT_TRUE(out.empty()) << name << " reported and written";
		else
			EXPECT_EQ(out, Contents(Path(std::string("plain/") + name + ".png"))) << name;
	}
	CommandResult left = RunShell("ls -A sandboxed | grep -v '^f[0-9]*[.]png$'", fDir);
	EXPECT_EQ(left.out, "");
}
