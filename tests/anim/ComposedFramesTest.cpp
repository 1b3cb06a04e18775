// Composed frames: GIF to 'kmed' with every frame the whole screen as a
// viewer shows it, checked against the expected frames that gdk-pixbuf's GIF
// test suite publishes and against ImageMagick's -coalesce on real
// animations; the specified stream stays as it was without the request.
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "AnimSupport.h"
#include "TranslatorExtensions.h"
#include "TranslatorFormats.h"

namespace {

constexpr uint32 kGif = FourCC("GIF ");
constexpr uint32 kKmed = FourCC("kmed");

const std::string kSuite = std::string(kPixbufTests) + "/test-images/gif-test-suite";

// The suite's .conf files: [section] and key = value lines.
using Conf = std::map<std::string, std::map<std::string, std::string>>;

// Parses line by line into section, key, value. Blank lines, lines starting with # and lines
// without " = " are dropped, a key before the first section goes under the empty name, and a
// repeated key keeps its last value. A file that can't be opened yields an empty map, not an
// error.
Conf ReadConf(const std::string& path)
{
	Conf conf;
	std::ifstream file(path);
	std::string line;
	std::string section;
	while (std::getline(file, line)) {
		if (line.empty() || line[0] == '#')
			continue;
		if (line[0] == '[') {
			// For "[config]" the bracket is found at 7, so the six characters from 1 on are taken:
			// "config".
			section = line.substr(1, line.find(']') - 1);
			continue;
		}
		// The separator is the equals sign with a space on both sides. In "width = 16" it is found
		// at 5, so the key is the first 5 characters and the value starts at 8.
		size_t equals = line.find(" = ");
		if (equals != std::string::npos)
			conf[section][line.substr(0, equals)] = line.substr(equals + 3);
	}
	return conf;
}

// Cuts at commas and trims nothing. Empty text gives no parts at all, which the suite test relies
// on to recognise a file with no expected frames.
std::vector<std::string> Split(const std::string& text)
{
	std::vector<std::string> parts;
	std::stringstream stream(text);
	std::string part;
	while (std::getline(stream, part, ','))
		parts.push_back(part);
	return parts;
}

// The outcome of one composed translation; status stays B_ERROR until a translation has reported
// its own.
struct Composed {
	status_t status = B_ERROR;
	KmedFrames frames;
	BMessage details;
};

// One message serves both ways: it carries the request in, and the add-on's per-image details are
// read back from it afterwards.
Composed Compose(const LoadedAddOn& wicket, const std::vector<uint8>& gif)
{
	Composed composed;
	composed.details.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	Translated kmed = TranslateWith(wicket, gif, kGif, kKmed, &composed.details);
	composed.status = kmed.status;
	// A stream that was delivered but doesn't parse as kmed counts as a failure too, so callers
	// need only check status.
	if (kmed.status == B_OK && !ParseKmed(kmed.bytes, &composed.frames))
		composed.status = B_ERROR;
	return composed;
}

// The index picks one of several values stored under the same name: callers pass the frame number
// for per-image details and 0 for the loop count.
int32 Detail(const BMessage& details, const char* name, int32 index)
{
	int32 value = INT32_MIN;
	details.FindInt32(name, index, &value);
	return value;
}

class ComposedFramesTest : public ::testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(fWicket.IsLoaded()); }

	LoadedAddOn fWicket{"Wicket"};
};

TEST_F(ComposedFramesTest, FramesDelaysAndLoopsAsGdkPixbufsSuitePublishesThem)
{
	std::ifstream list(kSuite + "/TESTS");
	// Without this stop a missing list would run no cases.
	ASSERT_TRUE(list) << "gdk-pixbuf-tests is not installed";
	// Where the suite expects what the specified decoder does otherwise: an
	// index beyond the colour map is opaque black here, a plain-text block is
	// not drawn, a file at giflib's code limit is refused; a GIF87a file has
	// no loop block, which the suite takes to mean forever.
	const std::map<std::string, std::string> decoderChoices
		= {{"invalid-colors", "beyond the map"}, {"plain-text", "plain text"},
			{"max-codes", "giflib refuses"}, {"gif87a-animation", "loop of GIF87a"}};
	std::string name;
	int checked = 0;
	while (list >> name) {
		if (name[0] == '#' || decoderChoices.count(name) != 0)
			continue;
		SCOPED_TRACE(name);
		Conf conf = ReadConf(kSuite + "/" + name + ".conf");
		Composed composed = Compose(fWicket, ReadFileBytes(kSuite + "/" + name + ".gif"));
		std::vector<std::string> frames = Split(conf["config"]["frames"]);
		// These files leave the loop here and don't add to the count checked at the end.
		if (frames.empty()) {
			// The suite expects no frame: a refusal or an empty animation.
			EXPECT_TRUE(composed.status != B_OK || composed.frames.frames.empty());
			continue;
		}
		ASSERT_EQ(composed.status, B_OK);
		ASSERT_EQ(composed.frames.frames.size(), frames.size());
		EXPECT_EQ(std::to_string(composed.frames.width), conf["config"]["width"]);
		// The reference stays valid while the frame lookups below may insert into conf, because a
		// std::map doesn't move its elements.
		const std::string& loop = conf["config"]["loop-count"];
		int32 told = Detail(composed.details, B_TRANSLATOR_EXT_LOOP, 0);
		// Endless looping is told as 0. A suite value of "0" is not compared, and any other number
		// must match as decimal text.
		if (loop == "infinite") {
			EXPECT_EQ(told, 0);
		} else if (loop != "0") {
			EXPECT_EQ(std::to_string(told), loop);
		}
		for (size_t i = 0; i < frames.size(); i++) {
			SCOPED_TRACE(frames[i]);
			std::map<std::string, std::string>& frame = conf[frames[i]];
			std::vector<uint8> expected = ReadFileBytes(kSuite + "/" + frame["pixels"]);
			// The suite's pixel file is taken as bare RGBA bytes for the whole screen, so its size
			// comes from the composed result.
			Picture want{composed.frames.width, composed.frames.height, expected};
			std::string where;
			EXPECT_TRUE(LooksTheSame(composed.frames.frames[i], want, &where)) << where;
			if (frame.count("delay") != 0) {
				EXPECT_EQ(std::to_string(
							  Detail(composed.details, B_TRANSLATOR_EXT_FRAME_DELAY, int32(i))),
					frame["delay"]);
			}
		}
		checked++;
	}
	// Guards against a pass in which nearly all names were skipped or expected no frame.
	EXPECT_GT(checked, 50);
}

TEST_F(ComposedFramesTest, RealAnimationsAsImageMagickCoalescesThem)
{
	const std::string pixbuf = kPixbufTests;
	const std::vector<std::string> files = {pixbuf + "/1_partyanimsm2.gif", pixbuf + "/aero.gif",
		pixbuf + "/test-animation.gif", SourcePath("tests/fixtures/gif/dijit-loading.gif"),
		kSuite + "/dispose-restore-previous.gif"};
	for (const std::string& file : files) {
		SCOPED_TRACE(file);
		Composed composed = Compose(fWicket, ReadFileBytes(file));
		ASSERT_EQ(composed.status, B_OK);
		const std::string directory = MakeTempDir("coalesce");
		// The single quotes leave %04d for ImageMagick to fill in, counting from 0. Standard error
		// is joined to the output so that a failure message shows below.
		CommandResult convert
			= RunShell("convert '" + file + "' -coalesce '" + directory + "/frame-%04d.png' 2>&1");
		ASSERT_EQ(convert.exitCode, 0) << convert.out;
		for (size_t i = 0; i < composed.frames.frames.size(); i++) {
			char name[32];
			snprintf(name, sizeof(name), "/frame-%04zu.png", i);
			Picture coalesced = ReadPngFile(directory + name);
			// A width of 0 stands for a file that could not be read, here one ImageMagick did not
			// write.
			ASSERT_NE(coalesced.width, 0u) << "ImageMagick made fewer frames, at " << i;
			std::string where;
			EXPECT_TRUE(LooksTheSame(composed.frames.frames[i], coalesced, &where))
				<< "frame " << i << ": " << where;
		}
		char extra[32];
		// One index past the last frame must not exist: after 4 composed frames, frame-0004.png
		// would be a fifth.
		snprintf(extra, sizeof(extra), "/frame-%04zu.png", composed.frames.frames.size());
		EXPECT_EQ(ReadPngFile(directory + extra).width, 0u) << "ImageMagick made more frames";
	}
}

TEST_F(ComposedFramesTest, DetailsTellEachImageAndTheSpecifiedStreamStaysWithoutTheRequest)
{
	const std::vector<uint8> gif = ReadFileBytes(kSuite + "/dispose-restore-previous.gif");
	Translated plain = TranslateWith(fWicket, gif, kGif, kKmed, nullptr);
	ASSERT_EQ(plain.status, B_OK);
	// The request left out and the request set to false must both give the bytes obtained with no
	// message at all.
	for (bool withFalse : {false, true}) {
		BMessage message;
		message.AddInt32("palette", 2);
		if (withFalse)
			message.AddBool(B_TRANSLATOR_EXT_COMPOSED, false);
		// Counted before and after the call, since without the request no detail may be added to
		// the caller's message.
		int32 names = message.CountNames();
		Translated again = TranslateWith(fWicket, gif, kGif, kKmed, &message);
		EXPECT_EQ(again.bytes, plain.bytes);
		EXPECT_EQ(message.CountNames(), names);
	}

	Composed composed = Compose(fWicket, gif);
	ASSERT_EQ(composed.status, B_OK);
	KmedFrames raw;
	ASSERT_TRUE(ParseKmed(plain.bytes, &raw));
	ASSERT_EQ(composed.frames.frames.size(), raw.frames.size());
	// The same running times; every composed frame is the screen at (0, 0).
	EXPECT_EQ(composed.frames.times, raw.times);
	// The stream holds running times while the details hold each frame's own delay, so the
	// difference is compared: times 100 and 250 would mean delays 100 and 150.
	uint32 previous = 0;
	for (size_t i = 0; i < raw.frames.size(); i++) {
		SCOPED_TRACE(i);
		const int32 index = int32(i);
		EXPECT_EQ(composed.frames.frames[i].width, composed.frames.width);
		EXPECT_EQ(composed.frames.left[i], 0);
		EXPECT_EQ(uint32(Detail(composed.details, B_TRANSLATOR_EXT_FRAME_DELAY, index)),
			raw.times[i] - previous);
		previous = raw.times[i];
		// Position and size in the details describe the image as stored in the file, so they are
		// compared with the specified stream and not with the composed frames, which fill the
		// screen.
		EXPECT_EQ(Detail(composed.details, B_TRANSLATOR_EXT_FRAME_LEFT, index), raw.left[i]);
		EXPECT_EQ(Detail(composed.details, B_TRANSLATOR_EXT_FRAME_TOP, index), raw.top[i]);
		EXPECT_EQ(uint32(Detail(composed.details, B_TRANSLATOR_EXT_FRAME_WIDTH, index)),
			raw.frames[i].width);
		// GIF stores the disposal method in three bits, hence the range 0 to 7.
		int32 disposal = Detail(composed.details, B_TRANSLATOR_EXT_FRAME_DISPOSAL, index);
		EXPECT_GE(disposal, 0);
		EXPECT_LE(disposal, 7);
	}
	// The file's second image restores what was before it.
	EXPECT_EQ(Detail(composed.details, B_TRANSLATOR_EXT_FRAME_DISPOSAL, 1), 3);
}

TEST_F(ComposedFramesTest, ScreenBeyondThePixelLimitIsRefusedAndNamed)
{
	BMessage message;
	message.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	// Three pixels is less than the animation's screen holds, so the refusal must come from this
	// setting.
	message.AddInt64("limits:max-pixels", 3);
	Translated kmed = TranslateWith(fWicket,
		ReadFileBytes(SourcePath("tests/fixtures/gif/dijit-loading.gif")), kGif, kKmed, &message);
	EXPECT_EQ(kmed.status, B_LIMIT_REACHED);
	// A refusal must leave no partial stream behind.
	EXPECT_TRUE(kmed.bytes.empty());
	// Only the presence of the name is checked, not which limit it holds.
	const char* limit = nullptr;
	EXPECT_EQ(message.FindString("limits:exceeded", &limit), B_OK);
}

}  // namespace
