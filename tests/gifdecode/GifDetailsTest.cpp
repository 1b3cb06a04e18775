// Identify's details of a GIF, through the built add-on as a host asks for
// them, against what gifsicle --info and ImageMagick's identify say of the
// same files: the fixtures, and animations ImageMagick writes here with
// delays, loop counts and interlacing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GifBytes.h"
#include "TestFiles.h"
#include "TestStream.h"
#include "TranslatorExtensions.h"

namespace {

// What a host learns, -1 / absent for each field not given.
struct Details {
	int32 width = -1;
	int32 height = -1;
	int32 frames = -1;
	int32 colors = -1;
	int transparent = -1;
	int interlaced = -1;
	int32 loop = -1;
	int64 duration = -1;

	std::string Text() const
	{
		return "width " + std::to_string(width) + ", height " + std::to_string(height) + ", frames "
			+ std::to_string(frames) + ", colors " + std::to_string(colors) + ", transparent "
			+ std::to_string(transparent) + ", interlaced " + std::to_string(interlaced) + ", loop "
			+ std::to_string(loop) + ", duration " + std::to_string(duration);
	}
};

std::string Output(const std::string& command)
{
	std::string output;
	if (FILE* pipe = popen(command.c_str(), "r"); pipe != nullptr) {
		char buffer[4096];
		size_t got;
		while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
			output.append(buffer, got);
		pclose(pipe);
	}
	return output;
}

bool Have(const char* program)
{
	return system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// gifsicle --info: images, screen, colour tables, loop, interlacing,
// transparency and delays.
Details FromGifsicle(const std::string& path)
{
	std::string info = Output("gifsicle --info '" + path + "' 2>&1");
	Details details;
	std::smatch match;
	if (std::regex_search(info, match, std::regex(R"((\d+) images?)")))
		details.frames = std::stoi(match[1]);
	if (std::regex_search(info, match, std::regex(R"(logical screen (\d+)x(\d+))"))) {
		details.width = std::stoi(match[1]);
		details.height = std::stoi(match[2]);
	}
	if (std::regex_search(info, match, std::regex(R"(global color table \[(\d+)\])")))
		details.colors = std::stoi(match[1]);
	else if (std::regex_search(info, match, std::regex(R"(local color table \[(\d+)\])")))
		details.colors = std::stoi(match[1]);
	details.transparent = std::regex_search(info, std::regex(R"(\+ image .* transparent \d+)"));
	details.interlaced = std::regex_search(info, std::regex(R"(\+ image .* interlaced)"));
	if (details.frames > 1) {
		if (info.find("loop forever") != std::string::npos)
			details.loop = 0;
		else if (std::regex_search(info, match, std::regex(R"(loop count (\d+))")))
			details.loop = std::stoi(match[1]);
		details.duration = 0;
		std::regex delay(R"(delay (\d+)\.(\d\d)s)");
		for (auto it = std::sregex_iterator(info.begin(), info.end(), delay);
			 it != std::sregex_iterator(); ++it)
			details.duration += (std::stoll((*it)[1]) * 100 + std::stoll((*it)[2])) * 10;
	}
	return details;
}

class GifDetailsTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(fWicket.IsLoaded()); }

	// Identify with the request; the status it gives.
	status_t Identify(const std::vector<uint8>& bytes, BMessage* message)
	{
		TestStream stream(bytes);
		translator_info info{};
		return fWicket.Identify(&stream, nullptr, message, &info, 0);
	}

	Details Asked(const std::vector<uint8>& bytes)
	{
		BMessage message;
		message.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
		EXPECT_EQ(Identify(bytes, &message), B_OK);
		Details details;
		message.FindInt32("details:width", &details.width);
		message.FindInt32("details:height", &details.height);
		message.FindInt32("details:frames", &details.frames);
		message.FindInt32("details:colors", &details.colors);
		bool flag;
		if (message.FindBool("details:transparent", &flag) == B_OK)
			details.transparent = flag;
		if (message.FindBool("details:interlaced", &flag) == B_OK)
			details.interlaced = flag;
		message.FindInt32("details:loop", &details.loop);
		message.FindInt64("details:duration", &details.duration);
		return details;
	}

	LoadedAddOn fWicket{"Wicket"};
};

// The fixtures and animations made here by ImageMagick.
std::vector<std::string> PeerFiles()
{
	std::vector<std::string> files;
	for (const char* name : {"apache-doc-interlaced.gif", "ckeditor-omg-smile.gif",
			 "cmake-logo.gif", "cscope-folder.gif", "dijit-loading.gif", "tk-logo64.gif"})
		files.push_back(SourcePath(std::string("tests/fixtures/gif/") + name));
	if (!Have("convert"))
		return files;
	std::string dir = MakeTempDir("gif-details");
	struct Made {
		const char* name;
		const char* arguments;
	};
	const Made made[] = {
		{"loop3.gif", "-delay 15 -loop 3 -size 9x7 xc:red xc:blue xc:lime"},
		{"forever.gif", "-delay 7 -loop 0 -size 5x5 xc:red -delay 40 xc:blue"},
		{"interlaced.gif",
			"-delay 10 -loop 2 -interlace GIF -size 12x30 gradient:red-blue "
			"gradient:lime-black"},
		{"transparent.gif", "-delay 25 -loop 0 -size 6x6 xc:none xc:red"},
	};
	for (const Made& m : made) {
		std::string path = dir + "/" + m.name;
		if (system(("convert " + std::string(m.arguments) + " '" + path + "' 2>/dev/null").c_str())
			== 0)
			files.push_back(path);
	}
	return files;
}

TEST_F(GifDetailsTest, AgreeWithGifsicleAndImageMagick)
{
	if (!Have("gifsicle"))
		GTEST_SKIP() << "gifsicle (Debian package gifsicle) is needed";
	std::vector<std::string> files = PeerFiles();
	for (const std::string& path : files) {
		SCOPED_TRACE(path);
		std::vector<uint8> bytes = ReadFileBytes(path);
		ASSERT_FALSE(bytes.empty());
		Details ours = Asked(bytes);
		EXPECT_EQ(ours.Text(), FromGifsicle(path).Text());
		if (Have("identify")) {
			// One line per frame: frames, canvas, delay in 1/100 s.
			std::string lines
				= Output("identify -format '%n %W %H %T\\n' '" + path + "' 2>/dev/null");
			int frames = 0, width = 0, height = 0, delay = 0;
			int64 duration = 0;
			int count = 0;
			for (const char* line = lines.c_str(); *line != '\0';) {
				if (sscanf(line, "%d %d %d %d", &frames, &width, &height, &delay) == 4) {
					duration += int64(delay) * 10;
					count++;
				}
				const char* next = strchr(line, '\n');
				line = next != nullptr ? next + 1 : line + strlen(line);
			}
			EXPECT_EQ(ours.frames, frames);
			EXPECT_EQ(count, frames);
			EXPECT_EQ(ours.width, width);
			EXPECT_EQ(ours.height, height);
			if (frames > 1) {
				EXPECT_EQ(ours.duration, duration);
			}
		}
	}
	// The animations ImageMagick made, where it is installed (tools/packages.txt).
	EXPECT_EQ(files.size(), Have("convert") ? 10u : 6u);
}

TEST_F(GifDetailsTest, OnlyOnRequestAndOnlyWhatIsKnown)
{
	std::vector<uint8> gif = ReadFileBytes(SourcePath("tests/fixtures/gif/dijit-loading.gif"));
	// Without the field, or with it false: nothing added, the same outcome.
	for (bool withFalse : {false, true}) {
		BMessage message;
		message.AddInt32("palette", 1);
		if (withFalse)
			message.AddBool(B_TRANSLATOR_EXT_DETAILS, false);
		int32 names = message.CountNames();
		EXPECT_EQ(Identify(gif, &message), B_OK);
		EXPECT_EQ(message.CountNames(), names);
	}
	EXPECT_EQ(Identify(gif, nullptr), B_OK);

	// A file cut in its second image: the header's facts only.
	std::vector<uint8> cut(gif.begin(), gif.begin() + gif.size() / 2);
	Details partial = Asked(cut);
	EXPECT_EQ(partial.Text(), (Details{24, 24, -1, 32}.Text()));

	// No images without a delay block: one second each, as the decoder
	// counts them; one image: no loop, no duration; a loop block on a
	// still is not an animation.
	GifBytes two;
	two.Screen(3, 2, {{0, 0, 0}, {255, 255, 255}}).Image(0, 0, 3, 2, {0, 1, 0, 1, 0, 1});
	two.Image(0, 0, 1, 1, {1}, ImageOptions{{{9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {6, 6, 6}}, true});
	two.Trailer();
	EXPECT_EQ(Asked(two.Bytes()).Text(), (Details{3, 2, 2, 2, 0, 1, -1, 2000}.Text()));
	GifBytes still;
	still.Screen(2, 2).Raw({0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
		0x03, 0x01, 0x05, 0x00, 0x00});
	still.Image(0, 0, 2, 2, {0, 0, 0, 0}, ImageOptions{{{1, 2, 3}, {4, 5, 6}}, false});
	still.Trailer();
	EXPECT_EQ(Asked(still.Bytes()).Text(), (Details{2, 2, 1, 2, 0, 0, -1, -1}.Text()));
}

}  // namespace
