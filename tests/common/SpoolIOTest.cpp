// BSpoolIO: the same answers as BMallocIO whether its bytes are in memory or
// in its temporary file, and an error status, never lost bytes, when the
// file cannot be had.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "DataIO.h"
#include "SpoolIO.h"
#include "TestFiles.h"

namespace {

enum OpKind { kWrite, kWriteAt, kRead, kReadAt, kSeek, kSetSize, kGetSize };

struct Op {
	OpKind kind;
	off_t position;  // WriteAt/ReadAt position, Seek offset, SetSize size
	size_t size;  // bytes written or asked for
	uint32 mode = SEEK_SET;
};

// Writes start in memory, cross 40 bytes (the small limit below), leave gaps,
// shrink and grow, and try every refusal.
const Op kOps[] = {
	{kWrite, 0, 10},
	{kSeek, 5, 0, SEEK_SET},
	{kWrite, 0, 20},
	{kReadAt, 0, 100},
	{kWriteAt, 60, 5},
	{kReadAt, 20, 50},
	{kSeek, -3, 0, SEEK_END},
	{kRead, 0, 10},
	{kRead, 0, 10},
	{kSeek, -100, 0, SEEK_CUR},
	{kSeek, 0, 0, 7},
	{kSetSize, 30, 0},
	{kReadAt, 25, 20},
	{kSetSize, 50, 0},
	{kReadAt, 25, 30},
	{kWriteAt, -1, 3},
	{kReadAt, -1, 3},
	{kWriteAt, 1000, 0},
	{kGetSize, 0, 0},
	{kSeek, 100, 0, SEEK_SET},
	{kWrite, 0, 4},
	{kReadAt, 45, 100},
	{kSetSize, -1, 0},
	{kReadAt, 200, 4},
	{kSeek, 2, 0, SEEK_CUR},
	{kRead, 0, 8},
	{kSetSize, 0, 0},
	{kReadAt, 0, 10},
	{kWrite, 0, 3},
	{kGetSize, 0, 0},
	{kWriteAt, 0, 70},
	{kSeek, 0, 0, SEEK_END},
};

// What one operation answered: its result, the bytes it read, the position
// after it.
struct Answer {
	int64 result;
	std::vector<uint8> bytes;
	off_t position;
	bool operator==(const Answer&) const = default;
};

Answer Perform(BPositionIO* stream, const Op& op, uint8 fill)
{
	std::vector<uint8> data(op.size);
	for (size_t i = 0; i < data.size(); i++)
		data[i] = uint8(fill + i * 3);
	Answer answer{};
	switch (op.kind) {
		case kWrite: answer.result = stream->Write(data.data(), data.size()); break;
		case kWriteAt:
			answer.result = stream->WriteAt(op.position, data.data(), data.size());
			break;
		case kRead:
			answer.result = stream->Read(data.data(), data.size());
			answer.bytes = data;
			break;
		case kReadAt:
			answer.result = stream->ReadAt(op.position, data.data(), data.size());
			answer.bytes = data;
			break;
		case kSeek: answer.result = stream->Seek(op.position, op.mode); break;
		case kSetSize: answer.result = stream->SetSize(op.position); break;
		case kGetSize: {
			off_t size = -1;
			answer.result = stream->GetSize(&size) == B_OK ? size : -1;
			break;
		}
	}
	if (answer.result > 0 && answer.bytes.size() > size_t(answer.result))
		answer.bytes.resize(size_t(answer.result));
	else if (answer.result <= 0)
		answer.bytes.clear();
	answer.position = stream->Position();
	return answer;
}

std::vector<uint8> Content(BPositionIO* stream)
{
	std::vector<uint8> bytes(4096);
	ssize_t count = stream->ReadAt(0, bytes.data(), bytes.size());
	bytes.resize(count > 0 ? size_t(count) : 0);
	return bytes;
}

bool IsEmptyDirectory(const std::string& path)
{
	DIR* dir = opendir(path.c_str());
	if (dir == nullptr)
		return false;
	int entries = 0;
	while (readdir(dir) != nullptr)
		entries++;
	closedir(dir);
	return entries == 2;
}

}  // namespace

TEST(SpoolIO, AnswersAsMallocIOInMemoryAcrossTheMoveAndInTheFile)
{
	std::string dir = MakeTempDir("spool");
	// 0: in the file from the first byte; 40: moves on the way; the default:
	// never moves.
	for (size_t limit : {size_t(0), size_t(40), kSpoolMemoryLimit}) {
		SCOPED_TRACE("memory limit " + std::to_string(limit));
		BMallocIO reference;
		BSpoolIO spool(limit, dir.c_str());
		for (size_t i = 0; i < std::size(kOps); i++) {
			SCOPED_TRACE("operation " + std::to_string(i));
			Answer expected = Perform(&reference, kOps[i], uint8(i * 17));
			EXPECT_EQ(Perform(&spool, kOps[i], uint8(i * 17)), expected);
			if (i == 3) {
				EXPECT_EQ(spool.IsSpooled(), limit == 0);
			}
		}
		EXPECT_EQ(Content(&spool), Content(&reference));
		EXPECT_EQ(spool.IsSpooled(), limit < kSpoolMemoryLimit);
	}
	// The file has no name: nothing is left in the directory, then or after.
	EXPECT_TRUE(IsEmptyDirectory(dir));
}

TEST(SpoolIO, LargeStreamMovesToTheTemporaryDirectory)
{
	std::string dir = MakeTempDir("spool-large");
	const char* before = getenv("TMPDIR");
	std::string saved = before != nullptr ? before : "";
	setenv("TMPDIR", dir.c_str(), 1);
	std::vector<uint8> big(kSpoolMemoryLimit + 1);
	for (size_t i = 0; i < big.size(); i++)
		big[i] = uint8(i ^ (i >> 11));
	{
		BSpoolIO spool;
		EXPECT_EQ(spool.Write(big.data(), kSpoolMemoryLimit), ssize_t(kSpoolMemoryLimit));
		EXPECT_FALSE(spool.IsSpooled());
		EXPECT_EQ(spool.Write(big.data() + kSpoolMemoryLimit, 1), 1);
		EXPECT_TRUE(spool.IsSpooled());
		std::vector<uint8> back(big.size() + 10);
		EXPECT_EQ(spool.ReadAt(0, back.data(), back.size()), ssize_t(big.size()));
		back.resize(big.size());
		EXPECT_TRUE(back == big);
		EXPECT_TRUE(IsEmptyDirectory(dir));
	}
	// TMPDIR is where it goes: one that is missing makes the move fail.
	setenv("TMPDIR", (dir + "/missing").c_str(), 1);
	{
		BSpoolIO spool;
		EXPECT_EQ(spool.Write(big.data(), big.size()), B_ENTRY_NOT_FOUND);
	}
	if (before != nullptr)
		setenv("TMPDIR", saved.c_str(), 1);
	else
		unsetenv("TMPDIR");
}

TEST(SpoolIO, MoveThatFailsIsAnErrorAndKeepsTheBytes)
{
	std::string missing = MakeTempDir("spool-missing") + "/gone";
	BSpoolIO spool(16, missing.c_str());
	EXPECT_EQ(spool.Write("0123456789", 10), 10);
	EXPECT_EQ(spool.Write("abcdefghij", 10), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(spool.SetSize(100), B_ENTRY_NOT_FOUND);
	EXPECT_FALSE(spool.IsSpooled());
	EXPECT_EQ(spool.Position(), 10);
	char buffer[32] = {};
	EXPECT_EQ(spool.ReadAt(0, buffer, sizeof(buffer)), 10);
	EXPECT_EQ(std::string(buffer, 10), "0123456789");
	// Within the limit it goes on in memory.
	EXPECT_EQ(spool.Write("ab", 2), 2);
	EXPECT_EQ(spool.ReadAt(0, buffer, sizeof(buffer)), 12);
}

// In a child process: writes to a spooled stream whose file may not grow
// past 64 KiB (a file size limit stands in for a full disk). Exits 0 when
// every answer is right, else with the number of the first wrong one.
[[noreturn]] void WriteAgainstAFileSizeLimit(const std::string& dir)
{
	signal(SIGXFSZ, SIG_IGN);
	rlimit limit{};
	limit.rlim_cur = limit.rlim_max = 64 * 1024;
	setrlimit(RLIMIT_FSIZE, &limit);
	BSpoolIO spool(0, dir.c_str());
	std::vector<uint8> data(100 * 1024, 0xAB);
	if (spool.WriteAt(0, data.data(), 1000) != 1000)
		exit(1);
	if (spool.WriteAt(0, data.data(), data.size()) >= 0)
		exit(2);
	off_t size = 0;
	if (spool.GetSize(&size) != B_OK || size != 1000)
		exit(3);
	// The gap before a later write holds zeros, not the failed write's
	// bytes.
	if (spool.WriteAt(2000, data.data(), 10) != 10)
		exit(4);
	std::vector<uint8> gap(1000, 0xFF);
	if (spool.ReadAt(1000, gap.data(), gap.size()) != 1000)
		exit(5);
	for (uint8 byte : gap) {
		if (byte != 0)
			exit(6);
	}
	exit(0);
}

TEST(SpoolIODeathTest, FileThatRefusesAWriteGivesAnErrorAndNoRemains)
{
	std::string dir = MakeTempDir("spool-full");
	EXPECT_EXIT(WriteAgainstAFileSizeLimit(dir), testing::ExitedWithCode(0), "");
}
