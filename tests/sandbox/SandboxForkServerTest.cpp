// The three ways a sandboxed roster starts its workers confine them alike.
// A roster sandboxed while its process has one thread forks a server that
// forks the workers, or (one call at a time) forks its worker straight; one
// sandboxed while the process has another thread spawns transkit-worker. The hostile add-on tries each forbidden thing both
// ways, through the library, and each is stopped with the same words, and
// the next file translates.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "BitmapStreamFormat.h"
#include "DataIO.h"
#include "File.h"
#include "TestFiles.h"
#include "TranslatorExtensions.h"
#include "TranslatorRoster.h"

namespace {

struct Forbidden {
	std::string line;  // the file's content
	const char* words;  // why the worker was stopped
};

std::vector<Forbidden> Cases()
{
	return {
		{"HOSTILE open /etc/passwd", "it tried a forbidden call (openat)"},
		{"HOSTILE connect 9", "it tried a forbidden call (socket)"},
		{"HOSTILE exec", "it tried a forbidden call (execve)"},
		{"HOSTILE fork", "it tried a forbidden call (clone)"},
		{"HOSTILE write", "it tried a forbidden call (write)"},
		{"HOSTILE overwrite 6", "it tried a forbidden call (pwrite64)"},
		// Its parent is this process: let through, it would end the test.
		{"HOSTILE kill " + std::to_string(getpid()), "it tried a forbidden call (kill)"},
		{"HOSTILE allocate 1024", "it went past its memory limit (256 MiB)"},
		{"HOSTILE loop", "it ran past its CPU time limit (1 s)"},
		{"HOSTILE crash", "it crashed (SIGSEGV)"},
	};
}

// The process ids of this process's children, as /proc shows them.
std::vector<std::string> ChildPids()
{
	std::vector<std::string> children;
	DIR* processes = opendir("/proc");
	if (processes == nullptr)
		return children;
	std::string parent = std::to_string(getpid());
	while (struct dirent* entry = readdir(processes)) {
		std::string pid = entry->d_name;
		if (pid.find_first_not_of("0123456789") != std::string::npos)
			continue;
		std::ifstream stat("/proc/" + pid + "/stat");
		std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
		size_t end = text.rfind(')');
		// After the name: the state, then the parent's pid.
		if (end == std::string::npos || text.compare(end + 4, parent.size() + 1, parent + " ") != 0)
			continue;
		children.push_back(pid);
	}
	closedir(processes);
	return children;
}

// The file names of the programs this process's children run: this test
// program for the fork server and the workers it forked, transkit-worker
// for a spawned worker; *count, when given, the children.
std::set<std::string> ChildPrograms(size_t* count = nullptr)
{
	if (count != nullptr)
		*count = 0;
	std::set<std::string> programs;
	for (const std::string& pid : ChildPids()) {
		char program[4096];
		ssize_t length = readlink(("/proc/" + pid + "/exe").c_str(), program, sizeof(program) - 1);
		if (length <= 0)
			continue;
		std::string path(program, size_t(length));
		programs.insert(path.substr(path.rfind('/') + 1));
		if (count != nullptr)
			(*count)++;
	}
	return programs;
}

// The environment each child began with, as /proc shows it: the entries
// that are not wiped, sorted, all children's together.
std::vector<std::string> ChildEnvironments()
{
	std::vector<std::string> entries;
	for (const std::string& pid : ChildPids()) {
		std::ifstream environ("/proc/" + pid + "/environ");
		std::string one;
		while (std::getline(environ, one, '\0')) {
			if (!one.empty())
				entries.push_back(one);
		}
	}
	std::sort(entries.begin(), entries.end());
	return entries;
}

std::string ThisProgram()
{
	char program[4096];
	ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
	std::string path(program, size_t(length > 0 ? length : 0));
	return path.substr(path.rfind('/') + 1);
}

// A thread that waits until the test ends, so that the process has two.
class SecondThread {
public:
	SecondThread() :
		fThread([this] {
			std::unique_lock guard(fLock);
			fWake.wait(guard, [this] { return fDone; });
		})
	{
	}
	~SecondThread()
	{
		{
			std::lock_guard guard(fLock);
			fDone = true;
		}
		fWake.notify_one();
		fThread.join();
	}

private:
	std::mutex fLock;
	std::condition_variable fWake;
	bool fDone = false;
	std::thread fThread;
};

// How the workers start: forked by the fork server, spawned (the process has
// another thread), or forked straight (one call at a time).
enum class Start { kForked, kSpawned, kStraight };

class SandboxStarts : public ::testing::TestWithParam<Start> {
protected:
	void SetUp() override
	{
#ifdef SANDBOX_UNDER_SANITIZERS
		GTEST_SKIP() << "workers cannot run under the sanitizers (shadow memory, own allocator)";
#endif
		fDir = MakeTempDir("sandbox-starts");
	}

	// Translates the file of one line to a bitmap stream: the status, and
	// the words the roster put in the settings.
	status_t Translate(BTranslatorRoster* roster, const std::string& line, std::string* words,
		BMallocIO* out)
	{
		std::string path = fDir + "/case.hstl";
		std::ofstream(path) << line << "\n";
		BFile source(path.c_str(), B_READ_ONLY);
		BMessage settings;
		settings.AddBool(B_TRANSLATOR_EXT_PROBLEM_WANTED, true);
		status_t status = roster->Translate(&source, nullptr, &settings, out, B_TRANSLATOR_BITMAP);
		const char* problem = nullptr;
		words->assign(
			settings.FindString(B_TRANSLATOR_EXT_PROBLEM, &problem) == B_OK ? problem : "");
		return status;
	}

	std::string fDir;
};

}  // namespace

TEST_P(SandboxStarts, EachForbiddenThingIsStoppedAlike)
{
	bool threaded = GetParam() == Start::kSpawned;
	std::unique_ptr<SecondThread> second(threaded ? new SecondThread : nullptr);
	// transkit has libimagequant's OpenMP threads sleep as they wait
	// (WaitingThreads.h); a worker's wait alike.
	ASSERT_EQ(setenv("OMP_WAIT_POLICY", "PASSIVE", 1), 0);
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators(HOSTILE_ADDON), B_OK);
	sandbox_limits limits;
	limits.memoryBytes = int64(256) << 20;
	limits.cpuSeconds = 1;
	limits.oneAtATime = GetParam() == Start::kStraight;
	roster.SetSandboxed(true, limits);
	// The first worker starts as the roster is sandboxed: forked (by the
	// server, both running this program, or straight, alone) or spawned.
	std::set<std::string> expected = {threaded ? std::string("transkit-worker") : ThisProgram()};
	size_t children = 0;
	EXPECT_EQ(ChildPrograms(&children), expected);
	// Forked straight, it is the only child, forked before SetSandboxed
	// returns (the server forks its worker meanwhile).
	if (GetParam() == Start::kStraight) {
		EXPECT_EQ(children, 1u);
	}
	// A spawned worker gets no environment but where the settings files
	// are and how OpenMP threads wait; the fork server, a copy of this
	// process, wipes what it had.
	std::vector<std::string> environment;
	if (threaded) {
		for (const char* name : {"HOME", "OMP_WAIT_POLICY", "XDG_CONFIG_HOME"}) {
			if (const char* value = getenv(name); value != nullptr)
				environment.push_back(std::string(name) + "=" + value);
		}
	}
	EXPECT_EQ(ChildEnvironments(), environment);

	for (const Forbidden& one : Cases()) {
		std::string words;
		BMallocIO out;
		EXPECT_EQ(Translate(&roster, one.line, &words, &out), B_ADDON_STOPPED) << one.line;
		EXPECT_EQ(words, "the add-on was stopped: " + std::string(one.words)) << one.line;
		EXPECT_EQ(out.BufferLength(), 0u) << one.line << ": something was written";
		// The next file gets a fresh worker, started the same way.
		BMallocIO next;
		EXPECT_EQ(Translate(&roster, "HOSTILE none", &words, &next), B_OK) << one.line;
		EXPECT_EQ(next.BufferLength(), size_t(kBitmapHeaderSize + 4)) << one.line;
		EXPECT_EQ(ChildPrograms(), expected) << one.line;
	}
}

// A regular file the caller opened for writing, empty, is written by the
// worker itself (no memory file copied out after): what the add-on wrote
// there is the caller's as it would be in this process, the file's position
// where the add-on left it. A worker stopped after it wrote part of the
// output leaves the file as it was, empty, as a memory file copied out
// would have: the part is taken back.
TEST_P(SandboxStarts, AFileDestinationIsWrittenStraightAndTakenBackWhenStopped)
{
	bool threaded = GetParam() == Start::kSpawned;
	std::unique_ptr<SecondThread> second(threaded ? new SecondThread : nullptr);
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators(HOSTILE_ADDON), B_OK);
	sandbox_limits limits;
	limits.memoryBytes = int64(256) << 20;
	limits.cpuSeconds = 1;
	limits.oneAtATime = GetParam() == Start::kStraight;
	roster.SetSandboxed(true, limits);
	std::string output = fDir + "/out.bits";
	struct Case {
		std::string line;
		const char* words;  // "" for a translation that gets through
		uint32 openMode;
		bool overwrites = false;  // its first 8 bytes written over with X
	};
	const Case cases[] = {
		{"HOSTILE written crash", "it crashed (SIGSEGV)", B_READ_WRITE},
		{"HOSTILE written open /etc/passwd", "it tried a forbidden call (openat)", B_WRITE_ONLY},
		{"HOSTILE written loop", "it ran past its CPU time limit (1 s)", B_READ_WRITE},
		{"HOSTILE none", "", B_READ_WRITE},
		{"HOSTILE written none", "", B_WRITE_ONLY},
		// Its output is the one descriptor besides its slots it may write:
		// the header, written out, is written over.
		{"HOSTILE written overwrite 7", "", B_READ_WRITE, true},
	};
	// Each that gets through writes what "none" writes in this process (an
	// action let through), which no other line here should run in it: an
	// overwrite of descriptor 7 would hit one of this process's.
	BMallocIO expected;
	{
		BTranslatorRoster plain;
		ASSERT_EQ(plain.AddTranslators(HOSTILE_ADDON), B_OK);
		std::string words;
		ASSERT_EQ(Translate(&plain, "HOSTILE none", &words, &expected), B_OK);
	}
	for (const Case& one : cases) {
		std::string path = fDir + "/case.hstl";
		std::ofstream(path) << one.line << "\n";
		BFile source(path.c_str(), B_READ_ONLY);
		BFile destination(output.c_str(), one.openMode | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(destination.InitCheck(), B_OK);
		BMessage settings;
		settings.AddBool(B_TRANSLATOR_EXT_PROBLEM_WANTED, true);
		status_t status
			= roster.Translate(&source, nullptr, &settings, &destination, B_TRANSLATOR_BITMAP);
		const char* problem = "";
		settings.FindString(B_TRANSLATOR_EXT_PROBLEM, &problem);
		off_t position = destination.Position();
		destination.Unset();
		std::ifstream written(output, std::ios::binary);
		std::string bytes((std::istreambuf_iterator<char>(written)),
			std::istreambuf_iterator<char>());
		if (one.words[0] != '\0') {
			EXPECT_EQ(status, B_ADDON_STOPPED) << one.line;
			EXPECT_EQ(std::string(problem), "the add-on was stopped: " + std::string(one.words))
				<< one.line;
			EXPECT_EQ(bytes, "") << one.line << ": part of the output was left";
			EXPECT_EQ(position, 0) << one.line;
		} else {
			EXPECT_EQ(status, B_OK) << one.line << ": " << problem;
			std::string wanted(static_cast<const char*>(expected.Buffer()),
				expected.BufferLength());
			if (one.overwrites)
				wanted.replace(0, 8, "XXXXXXXX");
			EXPECT_EQ(bytes, wanted) << one.line;
			EXPECT_EQ(position, off_t(expected.BufferLength())) << one.line;
		}
	}
}

// A worker dies with the process that started it, even busy: the roster's
// process (a child of this test, its own roster) is killed while its worker
// spins in a call, and the worker, an orphan this test reaps (it is the
// subreaper), was killed with it rather than spinning on to its CPU limit.
// A spawned worker has no such tie (its spawning thread may end before the
// roster): it ends at its socket's hang-up when idle, or its limits.
TEST_P(SandboxStarts, AWorkerDiesWithItsRostersProcess)
{
	if (GetParam() == Start::kSpawned)
		GTEST_SKIP() << "a spawned worker ends when its socket closes or at its CPU limit";
	ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
	int ready[2];
	ASSERT_EQ(pipe(ready), 0);
	std::string path = fDir + "/loop.hstl";
	std::ofstream(path) << "HOSTILE loop\n";
	pid_t host = fork();
	ASSERT_GE(host, 0);
	if (host == 0) {
		close(ready[0]);
		BTranslatorRoster roster;
		if (roster.AddTranslators(HOSTILE_ADDON) != B_OK)
			_exit(2);
		sandbox_limits limits;
		// Its own limit far off: a worker left behind would spin on to it.
		limits.cpuSeconds = 5;
		limits.oneAtATime = GetParam() == Start::kStraight;
		roster.SetSandboxed(true, limits);
		char byte = 1;
		if (write(ready[1], &byte, 1) != 1)
			_exit(3);
		BFile source(path.c_str(), B_READ_ONLY);
		BMallocIO out;
		BMessage settings;
		roster.Translate(&source, nullptr, &settings, &out, B_TRANSLATOR_BITMAP);
		_exit(4);
	}
	close(ready[1]);
	char byte = 0;
	ASSERT_EQ(read(ready[0], &byte, 1), 1);
	close(ready[0]);
	// The worker, and the server when there is one: the host's children.
	auto children = [host] {
		std::vector<pid_t> found;
		DIR* processes = opendir("/proc");
		std::string parent = std::to_string(host);
		while (struct dirent* entry = processes != nullptr ? readdir(processes) : nullptr) {
			std::string pid = entry->d_name;
			if (pid.find_first_not_of("0123456789") != std::string::npos)
				continue;
			std::ifstream stat("/proc/" + pid + "/stat");
			std::string text((std::istreambuf_iterator<char>(stat)),
				std::istreambuf_iterator<char>());
			size_t end = text.rfind(')');
			if (end != std::string::npos
				&& text.compare(end + 4, parent.size() + 1, parent + " ") == 0)
				found.push_back(pid_t(std::stoi(pid)));
		}
		if (processes != nullptr)
			closedir(processes);
		return found;
	};
	// Until a child of the host spins (its state R, CPU time counted).
	pid_t spinning = -1;
	while (spinning < 0) {
		for (pid_t child : children()) {
			std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
			std::string text((std::istreambuf_iterator<char>(stat)),
				std::istreambuf_iterator<char>());
			std::istringstream fields(text.substr(text.rfind(')') + 2));
			std::string state, field;
			fields >> state;
			// utime is the fourteenth field, the eleventh after the state.
			for (int i = 0; i < 11; i++)
				fields >> field;
			if (state == "R" && std::stoll(field) > 0)
				spinning = child;
		}
		sched_yield();
	}
	ASSERT_EQ(kill(host, SIGKILL), 0);
	int status = 0;
	ASSERT_EQ(waitpid(host, &status, 0), host);
	// The orphans come to this process: the worker killed then, not at its
	// life's CPU limit (60 s, which kills it too).
	status = 0;
	struct rusage used { };
	ASSERT_EQ(wait4(spinning, &status, 0, &used), spinning);
	EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
	EXPECT_LT(used.ru_utime.tv_sec + used.ru_stime.tv_sec, 30) << "it spun on alone";
	while (waitpid(-1, &status, 0) > 0) {
	}
}

// A roster whose worker was forked straight does not wait for it as it
// ends (its memory may take a while to tear down) and leaves nothing behind
// either: the worker is killed and reaped by then or soon after, never a
// zombie for this process's life.
TEST(SandboxEnd, AStraightWorkerIsKilledAndReapedWithoutTheRosterWaiting)
{
#ifdef SANDBOX_UNDER_SANITIZERS
	GTEST_SKIP() << "workers cannot run under the sanitizers (shadow memory, own allocator)";
#endif
	std::string path = MakeTempDir("sandbox-end") + "/none.hstl";
	std::ofstream(path) << "HOSTILE none\n";
	pid_t worker = -1;
	{
		BTranslatorRoster roster;
		ASSERT_EQ(roster.AddTranslators(HOSTILE_ADDON), B_OK);
		sandbox_limits limits;
		limits.oneAtATime = true;
		roster.SetSandboxed(true, limits);
		size_t count = 0;
		ASSERT_EQ(ChildPrograms(&count), std::set<std::string>{ThisProgram()});
		ASSERT_EQ(count, 1u);
		DIR* processes = opendir("/proc");
		std::string parent = std::to_string(getpid());
		while (struct dirent* entry = processes != nullptr ? readdir(processes) : nullptr) {
			std::string pid = entry->d_name;
			if (pid.find_first_not_of("0123456789") != std::string::npos)
				continue;
			std::ifstream stat("/proc/" + pid + "/stat");
			std::string text((std::istreambuf_iterator<char>(stat)),
				std::istreambuf_iterator<char>());
			size_t end = text.rfind(')');
			if (end != std::string::npos
				&& text.compare(end + 4, parent.size() + 1, parent + " ") == 0)
				worker = pid_t(std::stoi(pid));
		}
		if (processes != nullptr)
			closedir(processes);
		ASSERT_GT(worker, 0);
		BFile source(path.c_str(), B_READ_ONLY);
		BMallocIO out;
		BMessage settings;
		ASSERT_EQ(roster.Translate(&source, nullptr, &settings, &out, B_TRANSLATOR_BITMAP), B_OK);
	}
	// Gone once reaped: a worker left unreaped would stay a zombie here.
	std::string stat = "/proc/" + std::to_string(worker) + "/stat";
	while (access(stat.c_str(), F_OK) == 0)
		sched_yield();
	int status = 0;
	EXPECT_EQ(waitpid(worker, &status, WNOHANG), -1);
	EXPECT_EQ(errno, ECHILD);
}

INSTANTIATE_TEST_SUITE_P(ForkedAndSpawned, SandboxStarts,
	::testing::Values(Start::kForked, Start::kSpawned, Start::kStraight),
	[](const ::testing::TestParamInfo<Start>& info) {
		return std::string(info.param == Start::kSpawned ? "Spawned"
				: info.param == Start::kForked           ? "Forked"
														 : "Straight");
	});

TEST_P(SandboxStarts, AddOnsLoadedAfterwardRunInTheirWorkers)
{
	bool threaded = GetParam() == Start::kSpawned;
	std::unique_ptr<SecondThread> second(threaded ? new SecondThread : nullptr);
	// The server and the first worker start on the hostile add-on alone; the
	// real ones come after, and a worker on all of them translates.
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators(HOSTILE_ADDON), B_OK);
	sandbox_limits limits;
	limits.oneAtATime = GetParam() == Start::kStraight;
	roster.SetSandboxed(true, limits);
	ASSERT_EQ(roster.AddTranslators(ADDON_DIR), B_OK);
	BTranslatorRoster plain;
	ASSERT_EQ(plain.AddTranslators(HOSTILE_ADDON), B_OK);
	ASSERT_EQ(plain.AddTranslators(ADDON_DIR), B_OK);
	for (const char* sample : {"samples/plain.gif", "samples/sunset.png"}) {
		BMallocIO outputs[2];
		BTranslatorRoster* rosters[2] = {&plain, &roster};
		for (int i = 0; i < 2; i++) {
			BFile source(SourcePath(sample).c_str(), B_READ_ONLY);
			BMessage settings;
			EXPECT_EQ(rosters[i]->Translate(&source, nullptr, &settings, &outputs[i], B_XPM_FORMAT),
				B_OK)
				<< sample;
		}
		ASSERT_GT(outputs[0].BufferLength(), 0u) << sample;
		EXPECT_EQ(
			std::string(static_cast<const char*>(outputs[1].Buffer()), outputs[1].BufferLength()),
			std::string(static_cast<const char*>(outputs[0].Buffer()), outputs[0].BufferLength()))
			<< sample;
	}
}

// The worker answers, with the add-ons' identification of a file for the
// wanted type, their identification for a bitmap stream too, which the
// roster asks next when no add-on writes the type from the file. Those
// answers must answer that question only: the hostile add-on reads its
// files as a bitmap stream only, so a type it refuses and a bitmap stream
// get other answers, and each wanted type gets, sandboxed, what it gets in
// this process (through the bitmap stream, through the animated one, or
// no add-on).
TEST(SandboxAnswersAhead, EachAnswersItsOwnQuestion)
{
#ifdef SANDBOX_UNDER_SANITIZERS
	GTEST_SKIP() << "workers cannot run under the sanitizers (shadow memory, own allocator)";
#endif
	std::string dir = MakeTempDir("sandbox-ahead");
	std::ofstream(dir + "/none.hstl") << "HOSTILE none\n";
	BTranslatorRoster rosters[2];
	for (BTranslatorRoster& roster : rosters) {
		ASSERT_EQ(roster.AddTranslators(HOSTILE_ADDON), B_OK);
		ASSERT_EQ(roster.AddTranslators(ADDON_DIR), B_OK);
	}
	rosters[1].SetSandboxed(true);
	for (const std::string& file :
		{dir + "/none.hstl", SourcePath("samples/animated.gif"), SourcePath("samples/plain.gif")}) {
		for (uint32 type :
			{uint32(B_TRANSLATOR_BITMAP), uint32(B_PNG_FORMAT), uint32(B_APNG_FORMAT),
				uint32(B_GIF_FORMAT), uint32(B_TRANSLATOR_ANIMATED_BITMAP)}) {
			status_t statuses[2];
			BMallocIO outputs[2];
			for (int i = 0; i < 2; i++) {
				BFile source(file.c_str(), B_READ_ONLY);
				BMessage settings;
				statuses[i] = rosters[i].Translate(&source, nullptr, &settings, &outputs[i], type);
			}
			std::string what = file + " to " + std::to_string(type);
			EXPECT_EQ(statuses[1], statuses[0]) << what;
			EXPECT_EQ(std::string(static_cast<const char*>(outputs[1].Buffer()),
						  outputs[1].BufferLength()),
				std::string(static_cast<const char*>(outputs[0].Buffer()),
					outputs[0].BufferLength()))
				<< what;
		}
	}
}

// A forked worker's address space limit holds its copy of this process's:
// a process that has more than a quarter of the limit mapped spawns its
// workers, which then translate within it.
TEST(SandboxStartsLarge, AProcessOfMuchAddressSpaceSpawnsItsWorkers)
{
#ifdef SANDBOX_UNDER_SANITIZERS
	GTEST_SKIP() << "workers cannot run under the sanitizers (shadow memory, own allocator)";
#endif
	std::ifstream stat("/proc/self/stat");
	std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
	std::istringstream fields(text.substr(text.rfind(')') + 2));
	std::string field;
	// The address space is the twenty-third field, the twenty-first after
	// the name.
	for (int i = 0; i < 21; i++)
		fields >> field;
	int64 space = std::stoll(field);
	ASSERT_GT(space, 0);
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators(HOSTILE_ADDON), B_OK);
	sandbox_limits limits;
	limits.memoryBytes = 3 * space;
	limits.cpuSeconds = 5;
	roster.SetSandboxed(true, limits);
	EXPECT_EQ(ChildPrograms(), std::set<std::string>{"transkit-worker"});
	std::string path = MakeTempDir("sandbox-large") + "/none.hstl";
	std::ofstream(path) << "HOSTILE none\n";
	BFile source(path.c_str(), B_READ_ONLY);
	BMallocIO out;
	BMessage settings;
	EXPECT_EQ(roster.Translate(&source, nullptr, &settings, &out, B_TRANSLATOR_BITMAP), B_OK);
	EXPECT_EQ(out.BufferLength(), size_t(kBitmapHeaderSize + 4));
}
