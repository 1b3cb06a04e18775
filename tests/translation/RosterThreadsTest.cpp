// One roster used from many threads at once: identification, translation
// and loading running side by side give what one thread gets alone.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "TestFiles.h"
#include "TestStream.h"
#include "TranslatorRoster.h"

namespace {

struct Job {
	std::vector<uint8> input;
	uint32 outType;
	std::vector<uint8> expected;
};

// Builds its own streams on each call, so threads calling it together share just the roster and a
// job they read. The null info makes the roster identify the input before translating. The status
// goes back through a pointer, so a worker thread can count a failure rather than assert on it.
std::vector<uint8> RunJob(const BTranslatorRoster& roster, const Job& job, status_t* status)
{
	TestStream source(job.input);
	TestStream destination;
	*status = roster.Translate(&source, nullptr, nullptr, &destination, job.outType);
	return destination.Data();
}

}  // namespace

TEST(RosterThreads, EightThreadsShareOneRoster)
{
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators(TRANSKIT_ADDON_DIR), B_OK);
	int32 loadedAtStart = roster.CountTranslators();

	std::vector<Job> jobs;
	for (const char* name :
		{"plain.gif", "interlaced.gif", "xpm-named-colors.xpm", "xpm-transparency.xpm"}) {
		jobs.push_back(
			{ReadFileBytes(SourcePath(std::string("samples/") + name)), B_TRANSLATOR_BITMAP, {}});
	}
	jobs.push_back({ReadFileBytes(SourcePath("samples/sunset.bits")), FourCC("GIF "), {}});
	// Chained through a bitmap stream, both ways.
	jobs.push_back({ReadFileBytes(SourcePath("samples/xpm-cpp2.xpm")), FourCC("GIF "), {}});
	jobs.push_back({ReadFileBytes(SourcePath("samples/plain.gif")), FourCC("XPM "), {}});
	// Reference results are made here, before any thread starts; from then on the jobs are read
	// only and need no lock. An empty result is refused because two failed translations would
	// otherwise compare as equal.
	for (Job& job : jobs) {
		status_t status;
		job.expected = RunJob(roster, job, &status);
		ASSERT_EQ(status, B_OK);
		ASSERT_FALSE(job.expected.empty());
	}

	constexpr int kThreads = 8;
	constexpr int kRounds = 40;
	// Copies of an add-on are other files, each loaded as a new add-on.
	std::string copies = MakeTempDir("roster-threads");
	ASSERT_EQ(chmod(copies.c_str(), 0700), 0);
	std::vector<uint8> sorrel = ReadFileBytes(TRANSKIT_ADDON_DIR "/Sorrel.so");
	auto copyPath = [&](int round) { return copies + "/Sorrel-" + std::to_string(round) + ".so"; };
	// Files exist for rounds 0, 4, ... 36, ten in all, and the step must match the round % 4 test
	// in the threads.
	for (int round = 0; round < kRounds; round += 4)
		WriteFileBytes(copyPath(round), sorrel);

	std::atomic<int> mismatches{0};
	std::atomic<int> failures{0};
	std::atomic<int> added{0};
	std::atomic<int> declined{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		// t is captured by value because the loop changes it; everything else is captured by
		// reference and outlives the threads, which are joined below.
		threads.emplace_back([&, t] {
			for (int round = 0; round < kRounds; round++) {
				// Two threads keep adding the same new add-ons while the
				// others work: each file is added once, by one of them.
				if (t < 2 && round % 4 == 0) {
					status_t status = roster.AddTranslators(copyPath(round).c_str());
					if (status == B_OK)
						added++;
					else if (status == B_NOT_ALLOWED)
						declined++;
					else
						failures++;
				}
				// Staggers the seven jobs so that different work overlaps: thread 3 in round 5
				// takes job 8 % 7 = 1.
				const Job& job = jobs[(t + round) % jobs.size()];
				translator_info info{};
				TestStream probe(job.input);
				if (roster.Identify(&probe, nullptr, &info) != B_OK || info.translator <= 0)
					failures++;
				status_t status;
				if (RunJob(roster, job, &status) != job.expected)
					mismatches++;
				if (status != B_OK)
					failures++;
				translator_id* ids = nullptr;
				int32 count = 0;
				// Loading may be under way, so the exact count is unknown here, but it cannot fall
				// below the starting one.
				if (roster.GetAllTranslators(&ids, &count) != B_OK || count < loadedAtStart)
					failures++;
				for (int32 i = 0; i < count; i++) {
					const char* name = nullptr;
					if (roster.GetTranslatorInfo(ids[i], &name, nullptr, nullptr) != B_OK
						|| name == nullptr)
						failures++;
				}
				delete[] ids;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(mismatches.load(), 0);
	EXPECT_EQ(failures.load(), 0);
	// Two threads try ten files each: of the 20 attempts, ten must add and ten must be declined.
	EXPECT_EQ(added.load(), kRounds / 4);
	EXPECT_EQ(declined.load(), kRounds / 4);
	EXPECT_EQ(roster.CountTranslators(), loadedAtStart + kRounds / 4);
}
