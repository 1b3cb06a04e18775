// Runs every seed of a fuzz target's corpus through the target's own entry
// point, with the target's invariant checks reporting test failures.
#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "TestFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) __attribute__((weak));
extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size);

namespace {

void ReportFuzzFailure(const char* what)
{
	ADD_FAILURE() << "invariant broken: " << what;
}

}  // namespace

TEST(CorpusReplay, EverySeedKeepsTheInvariants)
{
	if (LLVMFuzzerInitialize != nullptr)
		LLVMFuzzerInitialize(nullptr, nullptr);
	gFuzzFailure = &ReportFuzzFailure;
	std::vector<std::string> files;
	if (DIR* dir = opendir(CORPUS_DIR)) {
		while (dirent* entry = readdir(dir)) {
			if (entry->d_name[0] != '.')
				files.push_back(std::string(CORPUS_DIR) + "/" + entry->d_name);
		}
		closedir(dir);
	}
	ASSERT_FALSE(files.empty());
	for (const std::string& file : files) {
		SCOPED_TRACE(file);
		std::vector<uint8> bytes = ReadFileBytes(file);
		EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
	}
	gFuzzFailure = &AbortOnFuzzFailure;
}
