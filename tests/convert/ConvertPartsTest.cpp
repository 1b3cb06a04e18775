// The parts of transkit convert one by one: name lists, paths, shards,
// sizes, the memory budget, the peak estimate, the temporaries' names, the
// queue of outputs waiting for their renames.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "CommitQueue.h"
#include "ConvertInputs.h"
#include "ConvertShare.h"
#include "ConvertTree.h"
#include "Json.h"
#include "MemoryBudget.h"
#include "OutputFile.h"
#include "OutputNames.h"
#include "PeakEstimate.h"
#include "TemporaryNames.h"
#include "TranslatorFormats.h"
#include "WorkPool.h"

namespace {

// Translations as convert makes them for the commit queue: each a copy of
// one small bits stream, written unnamed into its output and waiting for
// its rename.
class QueuedOutputs {
public:
	explicit QueuedOutputs(const std::string& root) :
		fInput(root + "/in.bits")
	{
		PutFile(fInput, PatternBits(4, 4, 1));
		EXPECT_EQ(fRoster.AddTranslators(TRANSKIT_ADDON_DIR), B_OK);
		fRequest.outType = B_TRANSLATOR_BITMAP;
		fRequest.unnamed = true;
	}

	std::unique_ptr<FileTranslation> Written(const std::string& output)
	{
		auto translation = std::make_unique<FileTranslation>(fRoster, fRequest);
		EXPECT_EQ(translation->Prepare(fInput), B_OK) << translation->Message();
		EXPECT_EQ(translation->Write(output), B_OK) << translation->Message();
		return translation;
	}

	// A done call that notes the name renamed into place.
	CommitQueue::Done Noting(const std::string& name)
	{
		return [this, name](status_t status, const std::string& message) {
			EXPECT_EQ(status, B_OK) << message;
			std::lock_guard<std::mutex> lock(fLock);
			fRenamed.push_back(name);
		};
	}

	std::vector<std::string> Renamed()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fRenamed;
	}

private:
	const std::string fInput;
	BTranslatorRoster fRoster;
	TranslationRequest fRequest;
	std::mutex fLock;
	std::vector<std::string> fRenamed;
};

// Whether the thread sleeps (on a lock it waits for, here), as the kernel
// tells it.
bool Sleeping(pid_t thread)
{
	std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
	std::string text;
	std::getline(stat, text);
	size_t end = text.rfind(')');
	return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
}

}  // namespace

TEST(ConvertParts, NameListsSplitOnNulOrNewline)
{
	struct Case {
		std::string text;
		std::vector<std::string> names;
	};
	const std::vector<Case> cases = {
		{std::string("a.gif\0b c.gif\0", 14), {"a.gif", "b c.gif"}},
		// With a NUL anywhere, newlines are part of names.
		{std::string("new\nline.gif\0x", 14), {"new\nline.gif", "x"}},
		{"a.gif\nb.gif\n\n c.gif", {"a.gif", "b.gif", " c.gif"}},
		{"a.gif\r\nb\r.gif\r\n\r\n", {"a.gif", "b\r.gif"}},
		{std::string("cr\r\0", 4), {"cr\r"}},
		{"", {}},
	};
	for (const Case& test : cases) {
		std::vector<std::string> names;
		SplitNameList(test.text, &names);
		EXPECT_EQ(names, test.names);
	}
}

TEST(ConvertParts, PathsAndOutputNames)
{
	EXPECT_EQ(CleanPath("./a//b/"), "a/b");
	EXPECT_EQ(CleanPath("a/./../b"), "b");
	EXPECT_EQ(CleanPath("../x"), "../x");
	EXPECT_EQ(CleanPath("/abs/./p"), "/abs/p");
	EXPECT_EQ(CleanPath("."), "");

	EXPECT_EQ(ReplaceExtension("dir/a.gif", "png"), "dir/a.png");
	EXPECT_EQ(ReplaceExtension("dir.d/a", "png"), "dir.d/a.png");
	EXPECT_EQ(ReplaceExtension("a.tar.gif", "xpm"), "a.tar.xpm");
	EXPECT_EQ(ReplaceExtension("dir/.hidden", "gif"), "dir/.hidden.gif");

	EXPECT_EQ(ExtensionForType(FourCC("GIF ")), "gif");
	EXPECT_EQ(ExtensionForType(FourCC("XPM ")), "xpm");
	EXPECT_EQ(ExtensionForType(FourCC("bits")), "bits");
	EXPECT_EQ(ExtensionForType(FourCC("PNG ")), "png");
	EXPECT_EQ(ExtensionForType(0), "");
	EXPECT_EQ(ExtensionForType(FourCC("a/b ")), "");
}

TEST(ConvertParts, InputsMirrorRelativePathsUnderTheOutputDirectory)
{
	std::string root = MakeTempDir("inputs");
	PutFile(root + "/tree/x/a.gif", "GIF89a");
	PutFile(root + "/tree/b.XPM", "x");
	PutFile(root + "/tree/notes.txt", "x");
	PutFile(root + "/tree/out/old.gif", "x");
	PutFile(root + "/lone.gif", "x");

	// Deeper levels, read by other threads, keep their place in the order.
	PutFile(root + "/tree/x/y/z/deep.gif", "GIF89a");
	PutFile(root + "/tree/x/y/mid.gif", "GIF89a");
	PutFile(root + "/tree/x/c.gif", "GIF89a");
	PutFile(root + "/tree/w/first.gif", "GIF89a");
	ASSERT_EQ(chdir(root.c_str()), 0);

	InputListing listing;
	listing.recursive = true;
	listing.excludedDirectory = "tree/out";
	std::vector<ConvertInput> inputs;
	for (int threads : {1, 4}) {
		SCOPED_TRACE(threads);
		listing.threads = threads;
		inputs = ListInputs({"tree", "./lone.gif", root + "/lone.gif",
								"../" + root.substr(root.rfind('/') + 1) + "/lone.gif",
								"nowhere.gif", "tree/w"},
			listing);
		NameOutputs(&inputs, "o", "png");
		std::vector<std::pair<std::string, std::string>> got;
		for (const ConvertInput& input : inputs)
			got.emplace_back(input.relative, input.output);
		std::vector<std::pair<std::string, std::string>> expected = {{"b.XPM", "o/b.png"},
			{"w/first.gif", "o/w/first.png"}, {"x/a.gif", "o/x/a.png"}, {"x/c.gif", "o/x/c.png"},
			{"x/y/mid.gif", "o/x/y/mid.png"}, {"x/y/z/deep.gif", "o/x/y/z/deep.png"},
			{"lone.gif", "o/lone.png"}, {"lone.gif", "o/lone.png"}, {"lone.gif", "o/lone.png"},
			{"nowhere.gif", "o/nowhere.png"}, {"first.gif", "o/first.png"}};
		EXPECT_EQ(got, expected);
	}
	inputs.pop_back();
	EXPECT_NE(inputs.back().listStatus, B_OK);
	EXPECT_NE(inputs.back().listMessage.find("nowhere.gif"), std::string::npos);
	// The same file named three ways is one clash per extra name.
	EXPECT_EQ(FindCollisions(inputs).size(), 2u);

	// Beside the inputs, files already of the wanted type are passed over.
	InputListing beside;
	beside.passedOverExtension = "xpm";
	inputs = ListInputs({"tree"}, beside);
	NameOutputs(&inputs, "", "xpm");
	ASSERT_EQ(inputs.size(), 0u);
	ASSERT_EQ(chdir("/"), 0);
}

// Examined on several threads, every file gets its own size and identity,
// and one gone since the walk its status, as on one thread.
TEST(ConvertParts, InputsAreDescribedAlikeOnOneThreadOrMany)
{
	std::string root = MakeTempDir("describe");
	const int count = 5000;
	for (int i = 0; i < count; i++)
		PutFile(root + "/many/f" + std::to_string(i) + ".gif", std::string(size_t(i % 7), 'x'));
	InputListing listing;
	listing.deferDescription = true;
	std::vector<ConvertInput> listed = ListInputs({root + "/many"}, listing);
	ASSERT_EQ(listed.size(), size_t(count));
	ASSERT_EQ(unlink((root + "/many/f1234.gif").c_str()), 0);
	for (int threads : {1, 8}) {
		std::vector<ConvertInput> inputs = listed;
		DescribeInputs(&inputs, threads);
		std::set<ino_t> inodes;
		for (const ConvertInput& input : inputs) {
			std::string name = input.path.substr(input.path.rfind('/') + 2);
			int i = std::stoi(name);
			if (i == 1234) {
				EXPECT_NE(input.listStatus, B_OK);
				EXPECT_NE(input.listMessage.find("f1234.gif"), std::string::npos);
				continue;
			}
			ASSERT_EQ(input.listStatus, B_OK) << input.path;
			EXPECT_EQ(input.size, off_t(i % 7)) << input.path << " on " << threads;
			inodes.insert(input.inode);
		}
		EXPECT_EQ(inodes.size(), size_t(count - 1)) << "on " << threads;
	}
}

TEST(ConvertParts, ShardsAreDisjointAndComplete)
{
	std::vector<ConvertInput> all;
	for (int i = 0; i < 10; i++) {
		ConvertInput input;
		input.path = "in" + std::to_string(9 - i);
		input.output = "out" + std::to_string(9 - i);
		all.push_back(input);
	}
	std::vector<std::string> seen;
	for (int k = 1; k <= 4; k++) {
		std::vector<ConvertInput> share = all;
		SelectShard(&share, k, 4);
		EXPECT_EQ(share.size(), k <= 2 ? 3u : 2u);
		for (const ConvertInput& input : share)
			seen.push_back(input.output);
	}
	std::sort(seen.begin(), seen.end());
	EXPECT_EQ(seen.size(), 10u);
	EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());

	int k = 0;
	int n = 0;
	EXPECT_TRUE(ParseShard("2/5", &k, &n));
	EXPECT_EQ(k, 2);
	EXPECT_EQ(n, 5);
	for (const char* bad : {"0/3", "4/3", "1/0", "1", "a/b", "1/3x", "-1/3", "1//3", ""})
		EXPECT_FALSE(ParseShard(bad, &k, &n)) << bad;
}

TEST(ConvertParts, ByteSizes)
{
	struct Case {
		const char* text;
		int64 bytes;
	};
	for (const Case& test : std::vector<Case>{{"512", 512}, {"4K", 4096}, {"3M", 3 << 20},
			 {"2G", int64(2) << 30}, {"1T", int64(1) << 40}, {"5MB", 5 << 20}, {"5MiB", 5 << 20},
			 {"7B", 7}, {"64k", 65536}}) {
		int64 bytes = 0;
		EXPECT_TRUE(ParseByteSize(test.text, &bytes)) << test.text;
		EXPECT_EQ(bytes, test.bytes) << test.text;
	}
	int64 bytes = 0;
	for (const char* bad : {"", "0", "M", "5X", "5MM", "-4", "99999999999T", "5 M"})
		EXPECT_FALSE(ParseByteSize(bad, &bytes)) << bad;
}

// Admission: what fits runs beside the others, what does not waits for
// room, what never fits waits for nothing to run and then runs alone.
TEST(ConvertParts, MemoryBudgetAdmitsWhatFits)
{
	MemoryBudget budget(100);
	ASSERT_TRUE(budget.Admit(60));
	ASSERT_TRUE(budget.Admit(40));
	std::atomic<int> stage{0};
	std::thread waiter([&] {
		EXPECT_TRUE(budget.Admit(30));
		stage = 1;
		budget.Release(30);
		// Larger than the budget: waits until nothing runs.
		EXPECT_TRUE(budget.Admit(500));
		stage = 2;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		stage = 3;
		budget.Release(500);
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_EQ(stage, 0) << "30 does not fit beside 100";
	budget.Release(40);
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_EQ(stage, 1) << "30 fits beside 60; 500 waits for the 60 to end";
	budget.Release(60);
	while (stage < 2)
		std::this_thread::yield();
	// Nothing may start beside the one running alone.
	EXPECT_TRUE(budget.Admit(1));
	EXPECT_EQ(stage, 3);
	budget.Release(1);
	waiter.join();
	EXPECT_EQ(budget.Peak(), 500);

	// Cancelling wakes a waiter, which then takes nothing.
	MemoryBudget full(10);
	ASSERT_TRUE(full.Admit(10));
	std::thread cancelled([&] { EXPECT_FALSE(full.Admit(5)); });
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	full.Cancel();
	cancelled.join();
}

TEST(ConvertParts, PeakEstimateFromDetailsOrSize)
{
	BMessage details;
	details.AddInt32("details:width", 1000);
	details.AddInt32("details:height", 500);
	details.AddInt32("details:frames", 4);
	PeakInputs inputs = PeakInputsFromDetails(details, 20000);
	EXPECT_EQ(inputs.width, 1000);
	EXPECT_EQ(inputs.frames, 4);
	int64 still = EstimatePeak(inputs);
	// Three canvases of 4 bytes a pixel, a byte a pixel per frame, the
	// file, a fixed megabyte.
	EXPECT_EQ(still, (1 << 20) + 3 * 2000000 + 4 * 500000 + 20000);
	inputs.animatedOutput = true;
	EXPECT_EQ(EstimatePeak(inputs), still + 4 * 2000000);
	// An APNG writer holds four canvases more (here as many bytes as the
	// four frames above).
	inputs.animatedOutput = false;
	inputs.apngOutput = true;
	EXPECT_EQ(EstimatePeak(inputs), still + 4 * 2000000);
	// Past 8 MiB the bitmap stream between two add-ons goes to a file: two
	// canvases and 8 MiB.
	PeakInputs large;
	large.width = 4096;
	large.height = 4096;
	EXPECT_EQ(EstimatePeak(large), (1 << 20) + 2 * 4096 * 4096 * 4 + (8 << 20) + 4096 * 4096);

	// Without details, the file size alone; huge claims saturate.
	EXPECT_EQ(EstimatePeak(PeakInputsFromDetails(BMessage(), 1000)), (1 << 20) + 1001 * 32);
	PeakInputs huge;
	huge.width = int64(1) << 40;
	huge.height = int64(1) << 40;
	EXPECT_EQ(EstimatePeak(huge), INT64_MAX);
}

TEST(ConvertParts, TemporariesAreRecognisedAndStaleOnesRemoved)
{
	std::string stem = TemporaryStem("dir/a.png");
	EXPECT_EQ(stem,
		"dir/.a.png.transkit-" + std::to_string(getpid()) + "@" + TemporaryHostName() + ".");
	long pid = 0;
	std::string host;
	ASSERT_TRUE(ParseTemporaryName(stem.substr(4) + "Ab12cd", &pid, &host));
	EXPECT_EQ(pid, long(getpid()));
	EXPECT_EQ(host, TemporaryHostName());
	for (const char* other : {".a.png.Ab12cd", "a.png", ".a.transkit-@h.Ab12cd",
			 ".a.transkit-12@h.Ab1", ".a.transkit-x1@h.Ab12cd"})
		EXPECT_FALSE(ParseTemporaryName(other, &pid, &host)) << other;
	EXPECT_LT(TemporaryStem("d/" + std::string(300, 'n')).size(), 250u);

	// A temporary goes when no open file holds its lock (a lock belongs to
	// an open file, so a descriptor of this process stands for another
	// writer's) and its process is gone; one whose pid lives, or of another
	// host, only once it is a day old too. The user's files stay.
	std::string dir = MakeTempDir("stale");
	pid_t child = fork();
	if (child == 0)
		_exit(0);
	int status = 0;
	waitpid(child, &status, 0);
	auto named = [](pid_t pid, const std::string& host, const std::string& letters) {
		return ".x.png.transkit-" + std::to_string(pid) + "@" + host + "." + letters;
	};
	// A process that has ended but is not reaped (a zombie) holds no lock
	// and writes no more.
	pid_t zombie = fork();
	if (zombie == 0)
		_exit(0);
	// Waits for it to end without reaping it.
	siginfo_t ended{};
	ASSERT_EQ(waitid(P_PID, id_t(zombie), &ended, WEXITED | WNOWAIT), 0);
	const std::string here = TemporaryHostName();
	const std::string elsewhere = "elsewhere.example";
	struct Case {
		std::string name;
		bool locked;
		bool dayOld;
		bool stays;
	};
	const std::vector<Case> cases = {{named(child, here, "aaaaaa"), false, false, false},
		{named(zombie, here, "eeeeee"), false, false, false},
		{named(getppid(), here, "bbbbbb"), false, false, true},
		{named(getppid(), here, "iiiiii"), false, true, false},
		{named(child, here, "ffffff"), true, false, true},
		{named(1, elsewhere, "cccccc"), false, false, true},
		{named(1, elsewhere, "gggggg"), false, true, false},
		{named(1, elsewhere, "hhhhhh"), true, true, true}, {"x.png", false, true, true},
		{".x.png.dddddd", false, true, true}};
	std::vector<int> locks;
	std::vector<std::string> expected;  // while the locks are held
	std::vector<std::string> unlocked;  // after
	for (const Case& test : cases) {
		std::string path = dir + "/" + test.name;
		PutFile(path, "bytes");
		if (test.dayOld) {
			struct timespec times[2] = {{time(nullptr) - 2 * 24 * 60 * 60, 0}};
			times[1] = times[0];
			ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
		}
		if (test.locked) {
			locks.push_back(open(path.c_str(), O_RDONLY | O_CLOEXEC));
			ASSERT_EQ(flock(locks.back(), LOCK_EX | LOCK_NB), 0);
		}
		if (test.stays)
			expected.push_back(test.name);
		if (test.stays && !test.locked)
			unlocked.push_back(test.name);
	}
	// A writer's own temporary, with its lock held by the open output.
	PutFile(dir + "/y.png", "the user's y");
	auto writer = std::make_unique<OutputFile>();
	std::string error;
	ASSERT_EQ(writer->Open(dir + "/y.png", &error), B_OK) << error;
	ASSERT_EQ(writer->Stream()->Write("new y", 5), 5);
	ASSERT_EQ(writer->Finish(&error), B_OK) << error;
	expected.push_back("y.png");
	unlocked.push_back("y.png");

	EXPECT_EQ(RemoveStaleTemporaries(dir), 4);
	waitpid(zombie, &status, 0);
	std::vector<std::string> left = FilesUnder(dir);
	EXPECT_EQ(left.size(), expected.size() + 1) << "the writer's temporary went";
	for (const std::string& name : expected)
		EXPECT_TRUE(std::find(left.begin(), left.end(), name) != left.end()) << name;
	EXPECT_EQ(writer->Commit(&error), B_OK) << error;
	EXPECT_EQ(FileText(dir + "/y.png"), "new y");

	// Once their locks are let go, they are stale too.
	for (int fd : locks)
		close(fd);
	EXPECT_EQ(RemoveStaleTemporaries(dir), 2);
	std::sort(unlocked.begin(), unlocked.end());
	EXPECT_EQ(FilesUnder(dir), unlocked);
}

TEST(ConvertParts, WorkPoolHandsOutEachItemOnceInOrder)
{
	std::vector<std::atomic<int>> counts(1000);
	std::atomic<size_t> highest{0};
	{
		WorkPool pool(counts.size(), 4, [&](size_t item) {
			counts[item]++;
			size_t seen = highest.load();
			while (item > seen && !highest.compare_exchange_weak(seen, item)) {
			}
		});
		EXPECT_EQ(pool.Threads(), 4);
		pool.Join();
	}
	for (const std::atomic<int>& count : counts)
		EXPECT_EQ(count.load(), 1);

	std::atomic<int> ran{0};
	WorkPool stopped(1000, 2, [&](size_t) {
		ran++;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	});
	stopped.StopHandingOut();
	EXPECT_TRUE(stopped.WaitFor(std::chrono::seconds(5)));
	EXPECT_LT(ran.load(), 1000);
	EXPECT_GE(WorkPool::AvailableCores(), 1);
}

// An unnamed output has no name in its directory until Commit links it in;
// a name that appears meanwhile is replaced whole; Discard leaves nothing.
TEST(ConvertParts, UnnamedOutputsAppearOnlyWhenCommitted)
{
	std::string dir = MakeTempDir("unnamed");
	mode_t mask = umask(022);
	for (bool taken : {false, true}) {
		SCOPED_TRACE(taken ? "the name appears meanwhile" : "a new name");
		std::string path = dir + "/out.png";
		unlink(path.c_str());
		OutputFile output;
		output.SetUnnamed(true);
		std::string error;
		ASSERT_EQ(output.Open(path, &error), B_OK) << error;
		ASSERT_EQ(output.Stream()->Write("whole", 5), 5);
		EXPECT_TRUE(FilesUnder(dir).empty());
		if (taken)
			PutFile(path, "someone else's");
		ASSERT_EQ(output.Commit(&error), B_OK) << error;
		EXPECT_EQ(FileText(path), "whole");
		EXPECT_EQ(FilesUnder(dir), std::vector<std::string>{"out.png"});
		struct stat info;
		ASSERT_EQ(stat(path.c_str(), &info), 0);
		// A new file's mode: 0666 less the umask, either way.
		EXPECT_EQ(info.st_mode & 0777, 0644u);
	}
	OutputFile dropped;
	dropped.SetUnnamed(true);
	std::string error;
	ASSERT_EQ(dropped.Open(dir + "/gone.png", &error), B_OK);
	dropped.Stream()->Write("x", 1);
	dropped.Discard();
	EXPECT_EQ(FilesUnder(dir), std::vector<std::string>{"out.png"});
	umask(mask);
}

// An output that is an input under another name (a hard link) is a clash
// whether the output directories are listed or each output looked up; an
// output that exists but is no input is not.
TEST(ConvertParts, ExistingOutputsClashAlikeListedOrLookedUp)
{
	std::string root = MakeTempDir("lookup");
	PutFile(root + "/in/a.gif", "GIF89a a");
	PutFile(root + "/in/b.gif", "GIF89a b");
	PutFile(root + "/out/b.png", "an earlier output");
	ASSERT_EQ(link((root + "/in/a.gif").c_str(), (root + "/out/a.png").c_str()), 0);
	std::vector<ConvertInput> inputs = ListInputs({root + "/in"}, InputListing());
	NameOutputs(&inputs, root + "/out", "png");
	for (OutputLookup lookup : {OutputLookup::kListDirectories, OutputLookup::kEachOutput}) {
		std::vector<std::string> clashes = FindCollisions(inputs, lookup);
		ASSERT_EQ(clashes.size(), 1u);
		EXPECT_NE(clashes[0].find("a.png, which is the input"), std::string::npos) << clashes[0];
	}
}

// A share is the dry run's lines read back: every name comes back byte for
// byte however JsonString had to write it (escaped, or a byte that is not
// UTF-8 written as a character); any other line is refused, by number.
TEST(ConvertParts, ShareLinesReadBackByteForByte)
{
	const std::vector<std::string> names = {"plain/a.gif", "quote\"and\\back.gif",
		"line\nbreak\ttab\r.gif", "\x01control.gif", "latin\xe9.gif", "utf8 \xc3\xa9.gif",
		"cut \xe2\x82.gif", "del\x7f.gif", "/abs/with space.gif"};
	std::string text;
	for (size_t i = 0; i < names.size(); i++) {
		text += "{\"input\":" + JsonString(names[i])
			+ ",\"output\":" + JsonString(names[names.size() - 1 - i]) + "}\n";
	}
	text += "\n";
	std::vector<ConvertInput> inputs;
	std::string error;
	ASSERT_TRUE(ParseShare(text, &inputs, &error)) << error;
	ASSERT_EQ(inputs.size(), names.size());
	for (size_t i = 0; i < names.size(); i++) {
		EXPECT_EQ(inputs[i].path, names[i]);
		EXPECT_EQ(inputs[i].output, names[names.size() - 1 - i]);
		EXPECT_EQ(inputs[i].size, -1) << "left to be described";
	}

	for (const char* bad : {"{\"input\":\"a.gif\"}", "{\"output\":\"b.png\",\"input\":\"a.gif\"}",
			 "{\"input\":\"a.gif\",\"output\":\"b.png\"} ",
			 "{\"input\":\"a.gif\",\"output\":\"b.png\",\"result\":1}",
			 "{ \"input\":\"a.gif\",\"output\":\"b.png\"}",
			 "{\"input\":\"\\u0100.gif\",\"output\":\"b.png\"}",
			 "{\"input\":\"\\u0000.gif\",\"output\":\"b.png\"}",
			 "{\"input\":\"\\u00e.gif\",\"output\":\"b.png\"}",
			 "{\"input\":\"a\\q.gif\",\"output\":\"b.png\"}",
			 "{\"input\":\"a\tb.gif\",\"output\":\"b.png\"}",
			 "{\"input\":\"\",\"output\":\"b.png\"}", "{\"input\":\"a.gif\",\"output\":\"b.png",
			 "a.gif"}) {
		std::vector<ConvertInput> read;
		std::string why;
		EXPECT_FALSE(
			ParseShare(std::string("{\"input\":\"ok.gif\",\"output\":\"ok.png\"}\n") + bad + "\n",
				&read, &why))
			<< bad;
		EXPECT_NE(why.find("line 2 "), std::string::npos) << why;
	}
}

// Once Discard has come nothing more is renamed into place: not the rest of
// a batch whose renames were under way, nor what is added after it, with the
// flush and without.
TEST(ConvertParts, CommitQueueRenamesNothingOnceDiscarded)
{
	for (bool durable : {false, true}) {
		SCOPED_TRACE(durable ? "with the flush" : "without the flush");
		const std::string dir = MakeTempDir("discard");
		QueuedOutputs outputs(dir + "/in");
		std::unique_ptr<FileTranslation> a = outputs.Written(dir + "/a.bits");
		std::unique_ptr<FileTranslation> b = outputs.Written(dir + "/b.bits");
		std::unique_ptr<FileTranslation> c = outputs.Written(dir + "/c.bits");
		CommitQueue queue(durable, 64);
		std::thread discarding;
		std::promise<void> firstDone;
		// The first output's rename: the second waits behind it (in the
		// queue's batch, or in the directory's line), and Discard comes
		// meanwhile.
		auto first = [&](status_t status, const std::string& message) {
			outputs.Noting("a")(status, message);
			if (!durable) {
				std::thread adder([&] { queue.Add(std::move(b), dir, outputs.Noting("b")); });
				adder.join();
			}
			discarding = std::thread([&] { queue.Discard(); });
			// Returns once the discard is in force: nothing added is
			// finished before this call returns.
			queue.Drain();
			firstDone.set_value();
		};
		queue.Add(std::move(a), dir, first);
		// With the flush both are in the batch the queue's thread gathers
		// (it waits a little for more after the first).
		if (durable)
			queue.Add(std::move(b), dir, outputs.Noting("b"));
		firstDone.get_future().wait();
		discarding.join();
		queue.Add(std::move(c), dir, outputs.Noting("c"));
		queue.Drain();
		EXPECT_EQ(outputs.Renamed(), std::vector<std::string>{"a"});
		EXPECT_EQ(FilesUnder(dir), (std::vector<std::string>{"a.bits", "in/in.bits"}));
	}
}

// Without the flush each output waiting for its rename holds a file open:
// an adder that finds as many waiting as the queue allows, counted over
// all directories, waits its turn to rename however few wait in its own
// directory, and its output is in place when Add returns.
TEST(ConvertParts, CommitQueueAdderWaitsItsTurnWhenAllDirectoriesTogetherAreFull)
{
	const std::string root = MakeTempDir("pressure");
	QueuedOutputs outputs(root + "/in");
	ASSERT_EQ(mkdir((root + "/a").c_str(), 0777), 0);
	ASSERT_EQ(mkdir((root + "/b").c_str(), 0777), 0);
	std::unique_ptr<FileTranslation> a1 = outputs.Written(root + "/a/1.bits");
	std::unique_ptr<FileTranslation> b1 = outputs.Written(root + "/b/1.bits");
	std::unique_ptr<FileTranslation> a2 = outputs.Written(root + "/a/2.bits");
	// Two may wait: one per directory is already too many once two
	// directories are being renamed into.
	CommitQueue queue(false, 2);
	std::thread adder;
	std::atomic<pid_t> adderThread{0};
	std::atomic<bool> added{false};
	std::atomic<bool> a2Renamed{false};
	bool inPlaceWhenAdded = false;
	// Renaming a/1.bits, then b/1.bits in it: this thread holds both
	// directories while a/2.bits is added.
	auto b1Done = [&](status_t status, const std::string& message) {
		outputs.Noting("b/1")(status, message);
		adder = std::thread([&] {
			adderThread = pid_t(gettid());
			queue.Add(std::move(a2), root + "/a", [&](status_t status, const std::string& message) {
				outputs.Noting("a/2")(status, message);
				a2Renamed = true;
			});
			inPlaceWhenAdded = a2Renamed;
			added = true;
		});
		// The adder goes on, or waits for a/ (asleep on its lock). Asleep
		// for any other reason it only has this thread let go sooner: the
		// check below still holds for a queue that is right.
		while (!added && !(adderThread != 0 && Sleeping(adderThread)))
			std::this_thread::yield();
	};
	queue.Add(std::move(a1), root + "/a", [&](status_t status, const std::string& message) {
		outputs.Noting("a/1")(status, message);
		queue.Add(std::move(b1), root + "/b", b1Done);
	});
	adder.join();
	EXPECT_TRUE(inPlaceWhenAdded) << "Add returned with a/2.bits still waiting for its rename";
	queue.Drain();
	std::vector<std::string> renamed = outputs.Renamed();
	std::sort(renamed.begin(), renamed.end());
	EXPECT_EQ(renamed, (std::vector<std::string>{"a/1", "a/2", "b/1"}));
	EXPECT_EQ(FileText(root + "/a/2.bits"), FileText(root + "/in/in.bits"));
}
