// One roster used from many threads at once: identification, translation
// and loading running side by side give what one thread gets alone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestFiles.h"
#include "TestStream.h"
#include "TranslatorRoster.h"

namespace {

// A translation to repeat, with the bytes it must give. The field expected is filled on the main
// thread before any worker starts; after that the jobs are only read, so the threads share them
// without a lock.
struct Job {
	std::vector<uint8> input;
	uint32 outType;
	std::vector<uint8> expected;
};

// Builds its own source and destination for each call, so concurrent calls have only the roster
// and the constant job in common.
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
	for (Job& job : jobs) {
		status_t status;
		job.expected = RunJob(roster, job, &status);
		ASSERT_EQ(status, B_OK);
		ASSERT_FALSE(job.expected.empty());
	}

	constexpr int kThreads = 8;
	constexpr int kRounds = 40;
	// Atomic because all eight threads add to them; they are read only after the joins.
	std::atomic<int> mismatches{0};
	std::atomic<int> failures{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&, t] {
			for (int round = 0; round < kRounds; round++) {
				// One thread keeps adding add-ons while the others work.
				if (t == 0 && round % 4 == 0) {
					// Thread 0 does this in rounds 0, 4, ... 36, ten times in all. Each load
					// counts as one more translator even though Sorrel is there already, which is
					// why the final count is loadedAtStart + 40 / 4.
					if (roster.AddTranslators(TRANSKIT_ADDON_DIR "/Sorrel.so") != B_OK)
						failures++;
				}
				// With seven jobs, neighbouring threads work on different ones in a round: in
				// round 0 thread 3 takes job 3 and thread 7 wraps round to job 0.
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
				// Thread 0 may have added translators by now, so only the lower bound is certain
				// here.
				if (roster.GetAllTranslators(&ids, &count) != B_OK || count < loadedAtStart)
					failures++;
				for (int32 i = 0; i < count; i++) {
					const char* name = nullptr;
					if (roster.GetTranslatorInfo(ids[i], &name, nullptr, nullptr) != B_OK
						|| name == nullptr)
						failures++;
				}
				// The caller owns the id array; if the call failed and left ids null, delete[]
				// does nothing.
				delete[] ids;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(mismatches.load(), 0);
	EXPECT_EQ(failures.load(), 0);
	EXPECT_EQ(roster.CountTranslators(), loadedAtStart + kRounds / 4);
}
