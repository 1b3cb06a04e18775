// transkit with the WebP add-on: GIF to animated WebP keeping what a viewer
// shows (frames, timing, loop) as Pillow reads both, WebP decoded as
// libwebp's dwebp decodes it, the coding the settings choose, identify's
// details, and hostile files ending in a status with no output.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <webp/encode.h>

#include "TestFiles.h"

namespace {

class WebpHost : public testing::Test {
protected:
	void SetUp() override
	{
		fDir = MakeTempDir("webp-host");
		ASSERT_FALSE(fDir.empty());
	}

	std::string fDir;
};

bool Exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

// What a viewer shows of an animation, as Pillow reads it (the stretches of
// time with their pictures, and the plays).
std::string Timeline(const std::string& path)
{
	return CommandOutput("/usr/bin/python3 '" + SourcePath("tests/webp/pillow_timeline.py") + "' '"
		+ path + "' 2>&1");
}

std::string WebpInfo(const std::string& path)
{
	return CommandOutput("webpinfo '" + path + "' 2>&1");
}

// The pixels of a PAM file that dwebp wrote (RGBA), as the bitmap stream's
// BGRA; empty when it is no such file.
std::vector<uint8> PamAsBgra(const std::vector<uint8>& pam)
{
	std::string text(pam.begin(), pam.end());
	size_t end = text.find("ENDHDR\n");
	if (end == std::string::npos)
		return {};
	std::vector<uint8> bgra(pam.begin() + long(end + 7), pam.end());
	for (size_t i = 0; i + 3 < bgra.size(); i += 4)
		std::swap(bgra[i], bgra[i + 2]);
	return bgra;
}

std::vector<uint8> BitmapPixels(const std::vector<uint8>& bits)
{
	return bits.size() < 32 ? std::vector<uint8>{}
							: std::vector<uint8>(bits.begin() + 32, bits.end());
}

// BGRA pixels with every fully transparent one made 0, 0, 0, 0: lossless
// WebP keeps what shows, not the colour under alpha 0.
std::vector<uint8> Visible(std::vector<uint8> bgra)
{
	for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
		if (bgra[i + 3] == 0)
			bgra[i] = bgra[i + 1] = bgra[i + 2] = 0;
	}
	return bgra;
}

void Store24(std::vector<uint8>* bytes, size_t at, uint32 value)
{
	(*bytes)[at] = uint8(value);
	(*bytes)[at + 1] = uint8(value >> 8);
	(*bytes)[at + 2] = uint8(value >> 16);
}

void Append32(std::vector<uint8>* bytes, uint32 value)
{
	for (int shift = 0; shift < 32; shift += 8)
		bytes->push_back(uint8(value >> shift));
}

void AppendChunk(std::vector<uint8>* bytes, const char* tag, const std::vector<uint8>& payload)
{
	bytes->insert(bytes->end(), tag, tag + 4);
	Append32(bytes, uint32(payload.size()));
	bytes->insert(bytes->end(), payload.begin(), payload.end());
	if (payload.size() % 2 != 0)
		bytes->push_back(0);
}

// An animated WebP of frames 1 x 1 frames, 10 ms each, on a 1 x 1 canvas,
// laid out chunk by chunk around libwebp's coding of one pixel.
std::vector<uint8> ManyFrameWebp(uint32 frames)
{
	const uint8 pixel[4] = {10, 20, 30, 255};
	uint8* coded = nullptr;
	size_t size = WebPEncodeLosslessBGRA(pixel, 1, 1, 4, &coded);
	std::vector<uint8> still(coded, coded + size);
	WebPFree(coded);
	// The VP8L chunk follows the 12-byte RIFF header.
	std::vector<uint8> image(still.begin() + 12, still.end());
	std::vector<uint8> body = {'W', 'E', 'B', 'P'};
	AppendChunk(&body, "VP8X", {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0});
	AppendChunk(&body, "ANIM", {0, 0, 0, 0, 0, 0});
	std::vector<uint8> frame(16, 0);
	Store24(&frame, 12, 10);
	frame.insert(frame.end(), image.begin(), image.end());
	for (uint32 i = 0; i < frames; i++)
		AppendChunk(&body, "ANMF", frame);
	std::vector<uint8> file = {'R', 'I', 'F', 'F'};
	Append32(&file, uint32(body.size()));
	file.insert(file.end(), body.begin(), body.end());
	return file;
}

}  // namespace

TEST_F(WebpHost, GifToWebpShowsWhatTheGifShows)
{
	// Animated GIFs with transparency, disposal and their own delays, a
	// still one, and animations of few colours made here with a loop count
	// and without (a GIF's frames of at most 256 colours, the transparent
	// one among them, are coded lossless by default).
	std::vector<std::string> gifs
		= {SourcePath("samples/animated.gif"), SourcePath("tests/fixtures/gif/dijit-loading.gif"),
			SourcePath("tests/fixtures/gif/ckeditor-omg-smile.gif")};
	for (const char* loop : {"3", "none"}) {
		std::string made = fDir + "/loop-" + loop + ".gif";
		ASSERT_EQ(RunTranskit({"animate", "--loop", loop, "--delay", "7",
								  SourcePath("samples/xpm-transparency.xpm"),
								  SourcePath("samples/plain.gif"), made})
					  .exitCode,
			0);
		gifs.push_back(made);
	}
	for (const std::string& gif : gifs) {
		SCOPED_TRACE(gif);
		const std::string webp = fDir + "/out.webp";
		CommandResult result = RunTranskit({"translate", "--to", "webp", gif, webp});
		ASSERT_EQ(result.exitCode, 0) << result.err;
		std::string shown = Timeline(gif);
		EXPECT_EQ(Timeline(webp), shown);
		// And back through the add-on's own decoding: every frame the
		// GIF's, in its exact colours.
		const std::string again = fDir + "/again.gif";
		result = RunTranskit({"translate", "--set", "palette=optimized", webp, again});
		ASSERT_EQ(result.exitCode, 0) << result.err;
		EXPECT_EQ(Timeline(again), shown);
	}
}

// libwebp's animation encoder merges a frame that changes nothing into the
// one before it, whatever its options (key-frame spacing, mixed coding,
// minimized size) and timestamps: such a GIF has fewer WebP frames, each
// lasting as long as the GIF's frames it stands for. What holds is what a
// viewer shows: the pictures the GIF add-on composes and those the WebP
// add-on composes of the WebP are the same at each time, and so are the
// plays.
TEST_F(WebpHost, GifToWebpMergesUnchangedFramesShowingTheSameAtEachTime)
{
	const std::string gif = fDir + "/repeats.gif";
	const std::string plain = SourcePath("samples/plain.gif");
	const std::string xpm = SourcePath("samples/xpm-transparency.xpm");
	ASSERT_EQ(RunTranskit({"animate", "--delay", "7", "--loop", "2", plain, plain, plain, xpm, xpm,
							  plain, gif})
				  .exitCode,
		0);
	const std::string webp = fDir + "/repeats.webp";
	CommandResult result = RunTranskit({"translate", "--to", "webp", gif, webp});
	ASSERT_EQ(result.exitCode, 0) << result.err;
	std::string info = WebpInfo(webp);
	size_t frameChunks = 0;
	for (size_t at = info.find("Chunk ANMF"); at != std::string::npos;
		 at = info.find("Chunk ANMF", at + 1))
		frameChunks++;
	EXPECT_EQ(frameChunks, 3u) << info;

	std::string timelines[2];
	const std::string inputs[2] = {gif, webp};
	for (int i = 0; i < 2; i++) {
		const std::string frames = fDir + "/frames-" + std::to_string(i);
		ASSERT_EQ(mkdir(frames.c_str(), 0700), 0);
		result = RunTranskit({"translate", "--to", "png", "--via", "kmed", "--compose", inputs[i],
			frames + "/f.png"});
		ASSERT_EQ(result.exitCode, 0) << result.err;
		timelines[i] = Timeline(frames + "/f.json");
	}
	EXPECT_EQ(timelines[1], timelines[0]);
	// Three stretches of 210, 140 and 70 ms, played three times.
	EXPECT_NE(timelines[0].find("0 210 "), std::string::npos) << timelines[0];
	EXPECT_NE(timelines[0].find("\n210 350 "), std::string::npos) << timelines[0];
	EXPECT_NE(timelines[0].find("\n350 420 "), std::string::npos) << timelines[0];
	EXPECT_NE(timelines[0].find("plays 3"), std::string::npos) << timelines[0];
}

TEST_F(WebpHost, DecodesAsDwebpDoes)
{
	// Lossless and lossy stills made by cwebp, with and without alpha.
	struct Case {
		const char* name;
		const char* options;
		const char* input;
	};
	const Case cases[] = {
		{"lossless-alpha", "-lossless", "samples/sunset.png"},
		{"lossy-alpha", "-q 60", "samples/sunset.png"},
		{"lossy-opaque", "-q 80 -noalpha", "samples/sunset.png"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string webp = fDir + "/" + c.name + ".webp";
		const std::string pam = fDir + "/" + c.name + ".pam";
		const std::string bits = fDir + "/" + c.name + ".bits";
		ASSERT_EQ(system(("cwebp -quiet " + std::string(c.options) + " '" + SourcePath(c.input)
					  + "' -o '" + webp + "'")
							 .c_str()),
			0);
		ASSERT_EQ(system(("dwebp -quiet -pam '" + webp + "' -o '" + pam + "'").c_str()), 0);
		CommandResult result = RunTranskit({"translate", "--to", "bits", webp, bits});
		ASSERT_EQ(result.exitCode, 0) << result.err;
		std::vector<uint8> expected = PamAsBgra(ReadFileBytes(pam));
		ASSERT_FALSE(expected.empty());
		EXPECT_EQ(BitmapPixels(ReadFileBytes(bits)), expected);
	}
}

TEST_F(WebpHost, SettingsChooseTheCoding)
{
	// plain.gif has a few colours, sunset.bits many: auto codes the first
	// lossless and the second lossy; lossless=true and false decide alone.
	struct Case {
		const char* input;
		const char* setting;
		const char* format;
	};
	const Case cases[] = {
		{"samples/plain.gif", nullptr, "Lossless"},
		{"samples/sunset.bits", nullptr, "Lossy"},
		{"samples/sunset.bits", "lossless=true", "Lossless"},
		{"samples/plain.gif", "lossless=false", "Lossy"},
		{"samples/sunset.bits", "quality=100", "Lossy"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.input) + " " + (c.setting ? c.setting : "default"));
		const std::string webp = fDir + "/out.webp";
		std::vector<std::string> arguments = {"translate", "--to", "webp"};
		if (c.setting != nullptr)
			arguments.insert(arguments.end(), {"--set", c.setting});
		arguments.insert(arguments.end(), {SourcePath(c.input), webp});
		CommandResult result = RunTranskit(arguments);
		ASSERT_EQ(result.exitCode, 0) << result.err;
		EXPECT_NE(WebpInfo(webp).find(std::string("Format: ") + c.format), std::string::npos)
			<< WebpInfo(webp);
		// Lossless keeps every pixel, as dwebp reads it back.
		if (strcmp(c.format, "Lossless") == 0) {
			const std::string pam = fDir + "/out.pam";
			const std::string bits = fDir + "/in.bits";
			ASSERT_EQ(system(("dwebp -quiet -pam '" + webp + "' -o '" + pam + "'").c_str()), 0);
			ASSERT_EQ(
				RunTranskit({"translate", "--to", "bits", SourcePath(c.input), bits}).exitCode, 0);
			EXPECT_EQ(PamAsBgra(ReadFileBytes(pam)), Visible(BitmapPixels(ReadFileBytes(bits))));
		}
	}
	// A value outside its range is refused, and nothing is written.
	for (const char* setting : {"quality=101", "method=7", "quality=-1"}) {
		SCOPED_TRACE(setting);
		const std::string webp = fDir + "/refused.webp";
		CommandResult result
			= RunTranskit({"translate", "--set", setting, SourcePath("samples/plain.gif"), webp});
		EXPECT_NE(result.exitCode, 0);
		EXPECT_FALSE(Exists(webp));
	}
}

TEST_F(WebpHost, IdentifyTellsFramesAndLoop)
{
	const std::string gif = fDir + "/three.gif";
	const std::string webp = fDir + "/three.webp";
	ASSERT_EQ(
		RunTranskit({"animate", "--loop", "2", "--delay", "25", SourcePath("samples/sunset.png"),
						SourcePath("samples/plain.gif"), SourcePath("samples/sunset.png"), gif})
			.exitCode,
		0);
	ASSERT_EQ(RunTranskit({"translate", gif, webp}).exitCode, 0);
	// WebP stores the plays: the GIF's two more plays are three.
	EXPECT_NE(WebpInfo(webp).find("Loop count      : 3"), std::string::npos) << WebpInfo(webp);
	CommandResult identify = RunTranskit({"identify", "--json", webp});
	ASSERT_EQ(identify.exitCode, 0) << identify.err;
	for (const char* field : {"\"addon\":\"Willow\"", "\"frames\":3", "\"loop\":2",
			 "\"duration_ms\":750", "\"width\":48", "\"height\":32"})
		EXPECT_NE(identify.out.find(field), std::string::npos) << field << " in " << identify.out;
}

TEST_F(WebpHost, HostileFilesEndInAStatusWithNoOutput)
{
	const std::string good = fDir + "/good.webp";
	ASSERT_EQ(RunTranskit({"translate", "--to", "webp", SourcePath("samples/animated.gif"), good})
				  .exitCode,
		0);
	const std::vector<uint8> bytes = ReadFileBytes(good);
	ASSERT_GT(bytes.size(), 200u);

	struct Case {
		std::string name;
		std::vector<uint8> file;
		std::vector<std::string> options;
	};
	std::vector<Case> cases;
	for (size_t cut : {size_t(16), size_t(40), bytes.size() / 2, bytes.size() - 3})
		cases.push_back({"cut at " + std::to_string(cut),
			std::vector<uint8>(bytes.begin(), bytes.begin() + long(cut)), {}});
	// The second frame placed beyond the 24 x 24 canvas.
	std::vector<uint8> outside = bytes;
	size_t second = std::string(outside.begin(), outside.end()).find("ANMF", 50);
	ASSERT_NE(second, std::string::npos);
	Store24(&outside, second + 8, 20);
	cases.push_back({"frame outside the canvas", outside, {}});
	// A canvas of 16384 x 16384 claimed by the VP8X chunk, over the pixel
	// limit (the default limit allows it).
	std::vector<uint8> huge = bytes;
	Store24(&huge, 24, 16383);
	Store24(&huge, 27, 16383);
	cases.push_back({"huge canvas, limited", huge, {"--max-pixels", "1000000"}});
	// Coded image data garbled.
	std::vector<uint8> garbled = bytes;
	for (size_t i = 80; i < 110; i++)
		garbled[i] ^= 0x5A;
	cases.push_back({"garbled image data", garbled, {}});
	cases.push_back({"100000 frames", ManyFrameWebp(100000), {}});
	cases.push_back({"6 frames over --max-frames 5", ManyFrameWebp(6), {"--max-frames", "5"}});

	for (const Case& c : cases) {
		for (const char* to : {"bits", "gif", "kmed"}) {
			SCOPED_TRACE(c.name + " to " + to);
			const std::string input = fDir + "/hostile.webp";
			const std::string output = fDir + "/out." + to;
			WriteFileBytes(input, c.file);
			unlink(output.c_str());
			std::vector<std::string> arguments = {"translate", "--to", to};
			arguments.insert(arguments.end(), c.options.begin(), c.options.end());
			arguments.insert(arguments.end(), {input, output});
			CommandResult result = RunTranskit(arguments);
			EXPECT_NE(result.exitCode, 0);
			EXPECT_NE(result.err.find("hostile.webp"), std::string::npos) << result.err;
			EXPECT_FALSE(Exists(output));
		}
	}
	// The file made of many frames is sound within the limits.
	const std::string many = fDir + "/many.webp";
	WriteFileBytes(many, ManyFrameWebp(6));
	CommandResult result = RunTranskit({"translate", "--to", "kmed", many, fDir + "/many.kmed"});
	EXPECT_EQ(result.exitCode, 0) << result.err;
}
