// Broken and hostile animated PNG files: each ends in a clear status naming
// the file, exit status 1 and no output file, read as frames or written
// again as APNG; the
// claims of a file are checked against what it holds and against the
// host's limits before anything is allocated for them.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ApngTestSupport.h"
#include "TestFiles.h"

namespace {

ApngTestImage ThreeFrames()
{
	ApngTestImage image;
	image.width = 4;
	image.height = 4;
	image.frames.push_back(
		{.width = 4, .height = 4, .rows = RgbaRows(std::vector<uint32>(16, 0xFF0000FF))});
	image.frames.push_back({.width = 2,
		.height = 2,
		.left = 1,
		.top = 1,
		.rows = RgbaRows(std::vector<uint32>(4, 0x00FF00FF))});
	image.frames.push_back({.width = 1,
		.height = 3,
		.left = 3,
		.top = 0,
		.rows = RgbaRows(std::vector<uint32>(3, 0x0000FFFF))});
	return image;
}

// Index of the n-th chunk of a type.
size_t ChunkAt(const std::vector<ApngTestChunk>& chunks, const std::string& type, int n = 0)
{
	for (size_t i = 0; i < chunks.size(); i++) {
		if (chunks[i].type == type && n-- == 0)
			return i;
	}
	return chunks.size();
}

void SetBig(std::vector<uint8>* data, size_t at, uint32 value)
{
	for (int i = 0; i < 4; i++)
		(*data)[at + i] = uint8(value >> (24 - 8 * i));
}

bool Exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

}  // namespace

TEST(ApngHostile, EndsInAClearStatusAndNoOutput)
{
	const std::string dir = MakeTempDir("apng-hostile");
	ASSERT_FALSE(dir.empty());
	const std::vector<ApngTestChunk> good = ApngChunks(ThreeFrames());
	const std::vector<uint8> goodBytes = ApngBytes(good);
	struct Case {
		const char* name;
		std::vector<uint8> bytes;
		std::vector<std::string> options;
		const char* status;
	};
	std::vector<Case> cases;
	auto changed = [&](const char* name, auto change, std::vector<std::string> options = {},
					   const char* status = "B_ILLEGAL_DATA") {
		std::vector<ApngTestChunk> chunks = good;
		change(&chunks);
		cases.push_back({name, ApngBytes(chunks), options, status});
	};
	// Cut inside the second frame's data, and just before the last frame.
	size_t secondData = 8;
	for (size_t i = 0; i < ChunkAt(good, "fdAT"); i++)
		secondData += 12 + good[i].data.size();
	cases.push_back({"cut in fdAT",
		std::vector<uint8>(goodBytes.begin(), goodBytes.begin() + ptrdiff_t(secondData + 14)), {},
		"B_ILLEGAL_DATA"});
	changed("cut before the last frame",
		[](auto* c) { c->erase(c->begin() + ptrdiff_t(ChunkAt(*c, "fcTL", 2)), c->end()); });
	changed("fcTL CRC", [](auto* c) { (*c)[ChunkAt(*c, "fcTL", 1)].goodCrc = false; });
	changed("rectangle outside the canvas",
		[](auto* c) { SetBig(&(*c)[ChunkAt(*c, "fcTL", 1)].data, 12, 3); });
	changed("rectangle beyond 32 bits",
		[](auto* c) { SetBig(&(*c)[ChunkAt(*c, "fcTL", 2)].data, 12, 0xFFFFFFFF); });
	changed("empty rectangle", [](auto* c) { SetBig(&(*c)[ChunkAt(*c, "fcTL", 1)].data, 4, 0); });
	changed("first frame not the canvas",
		[](auto* c) { SetBig(&(*c)[ChunkAt(*c, "fcTL")].data, 4, 3); });
	changed("unknown dispose", [](auto* c) { (*c)[ChunkAt(*c, "fcTL", 1)].data[24] = 3; });
	changed("sequence out of order",
		[](auto* c) { SetBig(&(*c)[ChunkAt(*c, "fdAT")].data, 0, 7); });
	changed("fdAT before its fcTL",
		[](auto* c) { std::swap((*c)[ChunkAt(*c, "fcTL", 1)], (*c)[ChunkAt(*c, "fdAT")]); });
	changed("frame without data",
		[](auto* c) { c->erase(c->begin() + ptrdiff_t(ChunkAt(*c, "fdAT"))); });
	changed("damaged frame data", [](auto* c) {
		std::vector<uint8>& data = (*c)[ChunkAt(*c, "fdAT")].data;
		for (size_t i = 6; i < data.size(); i++)
			data[i] = uint8(0xA5 ^ i);
	});
	changed("no frames claimed", [](auto* c) { SetBig(&(*c)[ChunkAt(*c, "acTL")].data, 0, 0); });
	changed("fewer frames claimed", [](auto* c) { SetBig(&(*c)[ChunkAt(*c, "acTL")].data, 0, 2); });
	// The host's own limit on frames meets the claim first; without one,
	// the claim is found false.
	changed(
		"100,000 frames claimed",
		[](auto* c) { SetBig(&(*c)[ChunkAt(*c, "acTL")].data, 0, 100000); }, {}, "B_LIMIT_REACHED");
	changed("100,000 frames claimed, no limit",
		[](auto* c) { SetBig(&(*c)[ChunkAt(*c, "acTL")].data, 0, 100000); }, {"--max-frames", "0"});
	changed(
		"100,000 frames over the limit",
		[](auto* c) { SetBig(&(*c)[ChunkAt(*c, "acTL")].data, 0, 100000); },
		{"--max-frames", "1000"}, "B_LIMIT_REACHED");
	changed(
		"huge canvas over the limit",
		[](auto* c) {
			SetBig(&(*c)[0].data, 0, 1000000);
			SetBig(&(*c)[0].data, 4, 1000000);
		},
		{"--max-pixels", "1000000"}, "B_LIMIT_REACHED");

	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string in = dir + "/in.png";
		WriteFileBytes(in, c.bytes);
		for (const char* to : {"kmed", "apng"}) {
			SCOPED_TRACE(to);
			const std::string out = dir + "/out." + (std::string(to) == "kmed" ? "kmed" : "png");
			// A setting makes the add-on read an APNG it would copy as it is.
			std::vector<std::string> arguments = {"translate", "--to", to};
			if (std::string(to) == "apng")
				arguments.insert(arguments.end(), {"--set", "compression=9"});
			arguments.insert(arguments.end(), c.options.begin(), c.options.end());
			arguments.insert(arguments.end(), {in, out});
			CommandResult result = RunTranskit(arguments);
			EXPECT_EQ(result.exitCode, 1) << result.err;
			EXPECT_EQ(result.err.rfind("transkit: " + in + ": ", 0), 0u) << result.err;
			EXPECT_NE(result.err.find(c.status), std::string::npos) << result.err;
			EXPECT_FALSE(Exists(out));
		}
	}
	// The good file itself reads.
	WriteFileBytes(dir + "/good.png", goodBytes);
	EXPECT_EQ(
		RunTranskit({"translate", "--to", "kmed", dir + "/good.png", dir + "/good.kmed"}).exitCode,
		0);
}

// A file that claims a canvas as large as the limits allow (16384 x 16384,
// 1 GiB of pixels) but holds no image for it fails before the canvas, or a
// frame of its size, exists: the peak memory of the run stays far below.
TEST(ApngHostile, ClaimedCanvasIsNotAllocatedBeforeItsImage)
{
	const std::string dir = MakeTempDir("apng-claim");
	ASSERT_FALSE(dir.empty());
	ApngTestImage image;
	image.width = 16384;
	image.height = 16384;
	image.frames.push_back(
		{.width = 16384, .height = 1, .rows = RgbaRows(std::vector<uint32>(16384, 0xFF))});
	std::vector<ApngTestChunk> chunks = ApngChunks(image);
	// The one frame claims the whole canvas; its data holds one row.
	SetBig(&chunks[ChunkAt(chunks, "fcTL")].data, 8, 16384);
	const std::string apng = dir + "/claim.png";
	WriteFileBytes(apng, ApngBytes(chunks));
	// A kmed stream whose screen is as large, cut after its header.
	std::vector<uint8> kmed = {'k', 'm', 'e', 'd', 0, 0, 0, 0x30};
	for (float bound : {0.0f, 0.0f, 16383.0f, 16383.0f}) {
		uint32 bits;
		memcpy(&bits, &bound, 4);
		for (int shift = 24; shift >= 0; shift -= 8)
			kmed.push_back(uint8(bits >> shift));
	}
	kmed.insert(kmed.end(),
		{0, 1, 0, 0, 0, 0, 0x20, 0x08, 0, 0, 0, 0xFF, 0, 0, 0, 0, 100, 0, 0, 0, 1, 0, 0, 0});
	kmed.insert(kmed.end(), {'k', 'f', 'r', 'm', 0, 0, 0, 12, 0, 0, 0, 10});
	const std::string stream = dir + "/claim.kmed";
	WriteFileBytes(stream, kmed);

	struct Case {
		std::string input;
		const char* to;
	};
	const Case cases[] = {{apng, "kmed"}, {apng, "gif"}, {stream, "apng"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.input + " to " + c.to);
		std::string out = dir + "/out";
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			int null = open("/dev/null", O_WRONLY);
			dup2(null, 2);
			execl(TRANSKIT_BINARY, "transkit", "translate", "--to", c.to, c.input.c_str(),
				out.c_str(), static_cast<char*>(nullptr));
			_exit(127);
		}
		int status = 0;
		struct rusage usage { };
		ASSERT_EQ(wait4(child, &status, 0, &usage), child);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 1);
		// ru_maxrss is in KiB.
		EXPECT_LT(usage.ru_maxrss, 256 * 1024);
		EXPECT_FALSE(Exists(out));
	}
}
