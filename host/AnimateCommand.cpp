// transkit animate: frames (PNG, bitmap streams, anything an add-on turns
// into a bitmap) gathered into an animated bitmap stream ('kmed') and handed
// to the add-on that writes it as the output type (an animated GIF). The
// encoding is the add-on's; transkit only gathers the frames and settings.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "AnimatedBitmapFormat.h"
#include "BitmapStreamFormat.h"
#include "Commands.h"
#include "ExtensionArgs.h"
#include "FrameList.h"
#include "GuardedOutput.h"
#include "HostStreams.h"
#include "KmedReader.h"
#include "LimitOptions.h"
#include "OptionParser.h"
#include "OutputFile.h"
#include "RosterOptions.h"
#include "SettingsVocabulary.h"
#include "StatusName.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"
#include "TypeCode.h"

namespace {

const char kUsage[]
	= "usage: transkit animate [--addon A]... [--to TYPE] [--delay N] [--loop N|none]\n"
	  "                        [--set KEY=VALUE]... FRAME... OUT\n"
	  "Writes the frames, in the order given, as one animation (an animated GIF).\n"
	  "A FRAME is an image file (PNG, a bitmap stream, or anything an add-on reads\n"
	  "into a bitmap), a directory (its image files in name order), or the frame\n"
	  "list OUT.json written by 'transkit translate --via kmed --compose' (its\n"
	  "files with their own delays, and its loop count).\n"
	  "  --delay N      each frame's delay in hundredths of a second (default 10;\n"
	  "                 frames of a frame list keep their own)\n"
	  "  --loop N       times the animation plays again, 0 forever (the default),\n"
	  "                 or none for no loop block (played once)\n"
	  "  --to TYPE      the type to write (default gif)\n" ADDON_OPTION_HELP
	  "  --set K=V      a setting for the add-on, as for translate; the palette is\n"
	  "                 best unless one is set\n" LIMIT_OPTION_HELP
	  "Every frame is a whole picture placed at the top left of the screen, which\n"
	  "is as large as the largest frame; transparent pixels show nothing.\n"
	  "Exit status: 0 success, 1 failure (OUT is left as it was), 2 usage error.\n";

constexpr int32 kDefaultDelay = 10;

struct FrameSource {
	std::string path;
	int32 delay = kDefaultDelay;
};

// The bitmap stream of a frame and its image, which points into it.
struct GatheredFrame {
	std::vector<uint8> bits;
	BitsImage image;
	int32 delay = 0;
};

// A frame file as a bitmap stream, through the roster (a bitmap stream is
// copied as it is). The limits hold while the frame is read: the add-on
// checks its size before it allocates.
bool GatherFrame(const BTranslatorRoster& roster, const FrameSource& source,
	const LimitOptions& limits, GatheredFrame* frame, std::string* error)
{
	std::unique_ptr<BPositionIO> input = OpenInput(source.path, limits, error);
	if (!input)
		return false;
	BMallocIO bits;
	BMessage settings;
	AddLimits(&settings, limits);
	input->Seek(0, SEEK_SET);
	status_t status = roster.Translate(input.get(), nullptr, &settings, &bits, B_TRANSLATOR_BITMAP);
	if (std::string problem = status != B_OK
			? InputReadProblem(input.get(), source.path, limits, &status)
			: std::string();
		!problem.empty()) {
		*error = problem;
		return false;
	}
	if (status != B_OK) {
		if (std::string words = ExceededLimitWords(settings, limits); !words.empty()) {
			*error = source.path + ": " + words + ": " + DescribeStatus(status);
			return false;
		}
		// The kind of data, for the words, as the add-ons find it.
		translator_info found{};
		input->Seek(0, SEEK_SET);
		if (roster.Identify(input.get(), nullptr, &found) != B_OK)
			found.type = 0;
		*error = source.path + ": "
			+ StatusMessage(status, found.type != 0 ? TypeWord(found.type) : "");
		return false;
	}
	const uint8* data = static_cast<const uint8*>(bits.Buffer());
	frame->bits.assign(data, data + bits.BufferLength());
	size_t consumed;
	if (!ReadBitsImage(frame->bits.data(), frame->bits.size(), &frame->image, &consumed, error)) {
		*error = source.path + ": " + *error;
		return false;
	}
	// A bitmap stream is copied, not read by an add-on: its size is checked here.
	if (limits.maxPixels > 0
		&& uint64(frame->image.width) * frame->image.height > uint64(limits.maxPixels)) {
		settings.AddString(B_TRANSLATION_LIMIT_EXCEEDED, B_TRANSLATION_MAX_PIXELS);
		*error = source.path + ": " + ExceededLimitWords(settings, limits) + ": "
			+ DescribeStatus(B_LIMIT_REACHED);
		return false;
	}
	frame->delay = source.delay;
	return true;
}

// The frames named by one argument.
bool ExpandArgument(const std::string& argument, int32 delay, const LimitOptions& limits,
	std::vector<FrameSource>* frames, std::optional<int32>* listLoop, bool* fromList,
	std::string* error)
{
	std::error_code failure;
	if (std::filesystem::is_directory(argument, failure)) {
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(argument, failure)) {
			std::string name = entry.path().filename().string();
			if (name.empty() || name[0] == '.' || !entry.is_regular_file(failure))
				continue;
			if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
				continue;
			names.push_back(entry.path().string());
		}
		if (failure) {
			*error = argument
				+ ": cannot read the directory: " + StatusMessage(StatusFromErrno(failure.value()));
			return false;
		}
		std::sort(names.begin(), names.end());
		if (names.empty()) {
			*error
				= argument + ": no frames in the directory: " + DescribeStatus(B_ENTRY_NOT_FOUND);
			return false;
		}
		for (const std::string& name : names)
			frames->push_back(FrameSource{name, delay});
		return true;
	}
	if (argument.size() > 5 && argument.compare(argument.size() - 5, 5, ".json") == 0) {
		FrameList list;
		if (!ReadFrameList(argument, limits, &list, error))
			return false;
		for (const FrameListEntry& entry : list.frames)
			frames->push_back(FrameSource{entry.file, entry.delay});
		*listLoop = list.loop;
		*fromList = true;
		return true;
	}
	frames->push_back(FrameSource{argument, delay});
	return true;
}

// The animated bitmap stream of the frames, each at (0, 0) of a screen as
// large as the largest.
bool BuildKmed(const std::vector<GatheredFrame>& frames, BMallocIO* stream, std::string* error)
{
	uint32 width = 0;
	uint32 height = 0;
	for (const GatheredFrame& frame : frames) {
		width = std::max(width, frame.image.width);
		height = std::max(height, frame.image.height);
	}
	uint8 header[kKmedHeaderSize];
	EncodeKmedHeader(MakeKmedHeader(width, height, 0, uint32(frames.size())), header);
	stream->Write(header, sizeof(header));
	uint32 time = 0;
	for (const GatheredFrame& frame : frames) {
		time += uint32(frame.delay);
		uint8 chunk[kKmedFrameChunkSize];
		EncodeKmedFrameChunk(MakeKmedFrameChunk(time), chunk);
		stream->Write(chunk, sizeof(chunk));
		uint8 bits[kBitmapHeaderSize];
		EncodeBitmapHeader(MakeBitmapHeader(frame.image.width, frame.image.height), bits);
		stream->Write(bits, sizeof(bits));
		for (uint32 y = 0; y < frame.image.height; y++) {
			const uint8* row = frame.image.pixels + size_t(y) * frame.image.rowBytes;
			if (frame.image.hasAlpha) {
				stream->Write(row, 4 * size_t(frame.image.width));
				continue;
			}
			std::vector<uint8> opaque(row, row + 4 * size_t(frame.image.width));
			for (size_t i = 3; i < opaque.size(); i += 4)
				opaque[i] = 255;
			stream->Write(opaque.data(), opaque.size());
		}
	}
	if (stream->BufferLength() == 0) {
		*error = "no memory for the frames";
		return false;
	}
	return true;
}

std::optional<int32> ParseCount(const std::string& text, int32 low, int32 high)
{
	char* end = nullptr;
	long value = strtol(text.c_str(), &end, 10);
	if (text.empty() || *end != '\0' || value < low || value > high)
		return std::nullopt;
	return int32(value);
}

}  // namespace

int RunAnimate(const Arguments& arguments)
{
	std::vector<std::string> addOnSpecs;
	std::vector<std::string> positional;
	std::vector<ParsedOption> parsed;
	std::string problem;
	const OptionParser parser({{"help", 'h', false}, {"addon", 'a', true}, {"delay", 'd', true},
		{"loop", 'l', true}, {"set", 's', true}, {"to", 't', true}, LIMIT_OPTION_SPECS});
	if (!parser.Parse(arguments, &parsed, &positional, &problem))
		return Usage(kUsage, problem);
	LimitOptions limits;
	if (!ReadLimitEnvironment(&limits, &problem))
		return Usage(kUsage, problem);
	int32 delay = kDefaultDelay;
	std::optional<int32> loop;  // unset: the list's, else forever
	bool noLoop = false;
	uint32 outType = B_GIF_FORMAT;
	BMessage extension;
	std::vector<std::string> settings;
	bool wantsHelp = false;
	for (const ParsedOption& option : parsed) {
		const std::string& value = option.value;
		if (option.name == "help") {
			wantsHelp = true;
		} else if (TakeLimitOption(option.name, value, &limits, &problem)) {
			if (!problem.empty())
				return Usage(kUsage, problem);
		} else if (option.name == "addon") {
			addOnSpecs.push_back(value);
		} else if (option.name == "delay") {
			std::optional<int32> number = ParseCount(value, 0, 65535);
			if (!number)
				return Usage(kUsage, "--delay must be 0 to 65535 hundredths, not '" + value + "'");
			delay = *number;
		} else if (option.name == "loop") {
			std::optional<int32> number = ParseCount(value, 0, 65535);
			if (value == "none") {
				noLoop = true;
			} else if (!number) {
				return Usage(kUsage, "--loop must be 0 to 65535 or none, not '" + value + "'");
			} else {
				loop = number;
				noLoop = false;
			}
		} else if (option.name == "to") {
			std::optional<uint32> type = ParseTypeCode(value);
			if (!type)
				return Usage(kUsage, "not a type code: '" + value + "'");
			outType = *type;
		} else {
			// Checked against the add-ons' settings once they are loaded.
			if (!CheckExtensionSyntax(value, &problem))
				return Usage(kUsage, problem);
			settings.push_back(value);
		}
	}
	if (wantsHelp)
		return PrintHelp(kUsage, addOnSpecs);
	if (positional.size() < 2)
		return Usage(kUsage, "need at least one FRAME and OUT");
	const std::string output = positional.back();
	positional.pop_back();
	if (output == "-")
		return Usage(kUsage, "OUT must be a file");

	std::string error;
	std::vector<FrameSource> sources;
	std::optional<int32> listLoop;
	bool fromList = false;
	for (const std::string& argument : positional) {
		// A frame list named as OUT would be replaced by the animation.
		if (SameFile(argument, output))
			return Usage(kUsage, "a FRAME and OUT are the same file: '" + output + "'");
		if (!ExpandArgument(argument, delay, limits, &sources, &listLoop, &fromList, &error))
			return Fail(error);
	}
	for (const FrameSource& source : sources) {
		if (SameFile(source.path, output))
			return Usage(kUsage, "a FRAME and OUT are the same file: '" + output + "'");
	}
	if (limits.maxFrames > 0 && int64(sources.size()) > limits.maxFrames)
		return Fail(output + ": " + std::to_string(sources.size())
			+ " frames, more than --max-frames allows (" + std::to_string(limits.maxFrames)
			+ "): " + DescribeStatus(B_LIMIT_REACHED));

	BTranslatorRoster roster;
	if (!LoadRoster(addOnSpecs, &roster, &error))
		return Fail(error);
	SettingsVocabulary vocabulary;
	vocabulary.Learn(roster);
	for (const std::string& setting : settings) {
		if (!AddExtensionSetting(&extension, setting, vocabulary, &error))
			return Usage(kUsage, error);
	}

	const bool progress = isatty(STDERR_FILENO) != 0;
	std::vector<GatheredFrame> frames(sources.size());
	for (size_t i = 0; i < sources.size(); i++) {
		if (progress)
			fprintf(stderr, "\rtranskit: reading frame %zu of %zu", i + 1, sources.size());
		if (!GatherFrame(roster, sources[i], limits, &frames[i], &error)) {
			if (progress)
				fputc('\n', stderr);
			return Fail(error);
		}
	}
	if (progress)
		fprintf(stderr, "\rtranskit: writing %zu frames to %s\n", frames.size(), output.c_str());

	BMallocIO kmed;
	if (!BuildKmed(frames, &kmed, &error))
		return Fail(error);
	frames.clear();

	// The frames are whole pictures; the loop block as asked, else the
	// list's, else forever.
	extension.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	// The writer's "loop" counts -1 as no loop block and 0 as forever; its
	// "palette" is the one it describes as "best" unless one is set.
	constexpr int32 kNoLoopBlock = -1;
	constexpr int32 kLoopForever = 0;
	int32 loopSetting = kLoopForever;
	if (noLoop)
		loopSetting = kNoLoopBlock;
	else if (loop)
		loopSetting = *loop;
	else if (fromList)
		loopSetting = listLoop.value_or(kNoLoopBlock);
	extension.RemoveName("loop");
	extension.AddInt32("loop", loopSetting);
	int32 palette;
	std::optional<int32> best = vocabulary.ValueOf("palette", "best");
	if (extension.FindInt32("palette", &palette) != B_OK && best)
		extension.AddInt32("palette", *best);
	AddLimits(&extension, limits);

	translator_info info{};
	if (roster.FindTranslator(B_TRANSLATOR_ANIMATED_BITMAP, outType, &info) != B_OK)
		return Fail(output + ": no add-on writes animations as '" + TypeCodeText(outType)
			+ "': " + DescribeStatus(B_NO_TRANSLATOR));
	OutputFile file;
	if (file.Open(output, &error) != B_OK)
		return Fail(error);
	kmed.Seek(0, SEEK_SET);
	GuardedOutput guarded(file.Stream(), limits.maxOutput);
	status_t status = roster.Translate(&kmed, &info, &extension, &guarded, outType);
	if (status == B_OK && guarded.LimitReached())
		status = B_LIMIT_REACHED;
	if (status != B_OK) {
		file.Discard();
		if (guarded.LimitReached()) {
			return Fail(
				output + ": " + OutputLimitWords(limits) + ": " + DescribeStatus(B_LIMIT_REACHED));
		}
		if (guarded.WriteError() != B_OK)
			return Fail(output + ": cannot write: " + StatusMessage(guarded.WriteError()));
		if (std::string words = ExceededLimitWords(extension, limits); !words.empty())
			return Fail(output + ": " + words + ": " + DescribeStatus(status));
		return Fail(output + ": " + DescribeStatus(status));
	}
	if (file.Commit(&error) != B_OK)
		return Fail(error);
	return 0;
}
