// The thread budget a host hands the GIF add-on (B_TRANSLATOR_EXT_THREADS):
// libimagequant's OpenMP threads kept within it, whatever the machine's
// cores, convert's workers starting none of their own, and transkit's
// OpenMP threads waiting asleep rather than spinning.
#include <dirent.h>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "AnimSupport.h"
#include "TranslatorExtensions.h"
#include "TranslatorFormats.h"

namespace {

constexpr uint32 kBits = FourCC("bits");
constexpr uint32 kGif = FourCC("GIF ");

// A photo-like picture: smooth gradients with noise, thousands of colours,
// different for each seed.
Picture Photo(uint32 width, uint32 height, uint32 seed)
{
	Picture picture{width, height, {}};
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			seed ^= seed << 13;
			seed ^= seed >> 17;
			seed ^= seed << 5;
			int noise = int(seed % 17) - 8;
			auto clamp = [](int v) { return uint8(v < 0 ? 0 : v > 255 ? 255 : v); };
			picture.rgba.insert(picture.rgba.end(),
				{clamp(int(x * 255 / width) + noise), clamp(int(y * 255 / height) - noise),
					clamp(int((x + y) * 127 / (width + height)) + 64 + noise), 255});
		}
	}
	return picture;
}

// The threads this process runs now.
int ThreadsNow()
{
	int count = 0;
	if (DIR* tasks = opendir("/proc/self/task")) {
		while (dirent* entry = readdir(tasks)) {
			if (entry->d_name[0] != '.')
				count++;
		}
		closedir(tasks);
	}
	return count;
}

BMessage BestWithThreads(int32 threads)
{
	BMessage message;
	message.AddInt32("palette", 4);
	message.AddInt32("transparency", 0);
	message.AddInt32(B_TRANSLATOR_EXT_THREADS, threads);
	return message;
}

// OpenMP keeps the threads it started for the next call, so what a call
// started is still there to count after it returns.
TEST(ThreadBudget, TheAddOnStartsNoMoreThreadsThanItIsGiven)
{
	setenv("XDG_CONFIG_HOME", MakeTempDir("budget-config").c_str(), 1);
	LoadedAddOn wicket("Wicket");
	ASSERT_TRUE(wicket.IsLoaded());
	const std::vector<uint8> photo = BitsOf(Photo(300, 200, 7));

	const int before = ThreadsNow();
	BMessage one = BestWithThreads(1);
	Translated alone = TranslateWith(wicket, photo, kBits, kGif, &one);
	ASSERT_EQ(alone.status, B_OK);
	EXPECT_EQ(ThreadsNow(), before) << "a budget of one thread started threads";

	BMessage three = BestWithThreads(3);
	Translated shared = TranslateWith(wicket, photo, kBits, kGif, &three);
	ASSERT_EQ(shared.status, B_OK);
	EXPECT_LE(ThreadsNow(), before + 2) << "a budget of three threads ran more";
	// The threads change the time, never the bytes.
	EXPECT_EQ(shared.bytes, alone.bytes);
	EXPECT_EQ(ReadGifInfo(alone.bytes).globalColors, 256);
}

std::string ReadText(const std::string& path)
{
	std::ifstream stream(path);
	return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Counted by a preloaded wrapper of pthread_create (ThreadPeak.cpp): the
// most threads the process ran at any one time, not a sample.
TEST(ThreadBudget, ConvertRunsItsWorkersAndNoThreadsBesideThem)
{
	const std::string directory = MakeTempDir("budget-convert");
	const std::string config = MakeTempDir("budget-convert-config");
	const std::string photos = directory + "/photos";
	std::filesystem::create_directory(photos);
	for (uint32 i = 0; i < 6; i++)
		WriteFileBytes(photos + "/photo" + std::to_string(i) + ".bits",
			BitsOf(Photo(240 + 8 * i, 160, 11 + i)));
	for (int jobs : {1, 3}) {
		SCOPED_TRACE("-j " + std::to_string(jobs));
		const std::string out = directory + "/out" + std::to_string(jobs);
		const std::string peakFile = directory + "/peak" + std::to_string(jobs);
		CommandResult converted = RunTranskit({"convert", "--to", "gif", "--set", "palette=best",
												  "-j", std::to_string(jobs), "-o", out, photos},
			"",
			{"XDG_CONFIG_HOME=" + config, std::string("LD_PRELOAD=") + THREAD_PEAK_LIBRARY,
				"THREAD_PEAK_FILE=" + peakFile});
		ASSERT_EQ(converted.exitCode, 0) << converted.err;
		const std::string peak = ReadText(peakFile);
		ASSERT_FALSE(peak.empty()) << "the wrapper was not loaded";
		EXPECT_LE(std::stoi(peak), jobs + 2) << converted.err;
		// Each output is what translate writes, on as many threads as it likes.
		for (uint32 i = 0; i < 6; i++) {
			const std::string name = "photo" + std::to_string(i);
			CommandResult translated
				= RunTranskit({"translate", "--to", "gif", "--set", "palette=best",
								  photos + "/" + name + ".bits", directory + "/" + name + ".gif"},
					"", {"XDG_CONFIG_HOME=" + config});
			ASSERT_EQ(translated.exitCode, 0) << translated.err;
			EXPECT_EQ(ReadFileBytes(out + "/" + name + ".gif"),
				ReadFileBytes(directory + "/" + name + ".gif"))
				<< name;
		}
	}
}

// libgomp shows how long its waiting threads spin before they sleep, as it
// took it from the environment, when asked to (OMP_DISPLAY_ENV): transkit
// has them sleep at once unless the user chose a policy or a spin count.
TEST(ThreadBudget, OpenMpThreadsWaitAsleepUnlessTheUserChose)
{
	const std::string directory = MakeTempDir("budget-policy");
	WriteFileBytes(directory + "/photo.bits", BitsOf(Photo(120, 80, 3)));
	struct Case {
		std::vector<std::string> environment;
		const char* spin;
	} cases[] = {
		{{}, "GOMP_SPINCOUNT = '0'"},
		{{"OMP_WAIT_POLICY=active"}, "GOMP_SPINCOUNT = '30000000000'"},
		{{"GOMP_SPINCOUNT=5000"}, "GOMP_SPINCOUNT = '5000'"},
	};
	for (const Case& test : cases) {
		std::vector<std::string> environment = test.environment;
		environment.push_back("OMP_DISPLAY_ENV=verbose");
		environment.push_back("XDG_CONFIG_HOME=" + directory);
		SCOPED_TRACE(test.environment.empty() ? "nothing set" : test.environment[0]);
		CommandResult translated
			= RunTranskit({"translate", "--to", "gif", "--set", "palette=best",
							  directory + "/photo.bits", directory + "/photo.gif"},
				"", environment);
		ASSERT_EQ(translated.exitCode, 0) << translated.err;
		EXPECT_NE(translated.err.find(test.spin), std::string::npos) << translated.err;
	}
}

}  // namespace
