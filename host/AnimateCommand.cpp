// transkit animate: frames (PNG, bitmap streams, anything an add-on turns
// into a bitmap) gathered into an animated bitmap stream ('kmed') and handed
// to the add-on that writes it as the output type (an animated GIF). The
// encoding is the add-on's; transkit only gathers the frames and settings.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "BitmapStreamFormat.h"
#include "Commands.h"
#include "ExtensionArgs.h"
#include "FrameList.h"
#include "GuardedOutput.h"
#include "HostStreams.h"
#include "KmedBuilder.h"
#include "KmedReader.h"
#include "LimitOptions.h"
#include "OptionParser.h"
#include "OutputFile.h"
#include "RosterOptions.h"
#include "SettingsVocabulary.h"
#include "SpoolIO.h"
#include "SpoolName.h"
#include "StatusName.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"
#include "TypeCode.h"
#include "WorkPool.h"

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
	  "is as large as the largest frame; transparent pixels show nothing. The frames\n"
	  "are read one at a time into the animation, kept in a temporary file in TMPDIR\n"
	  "(else /tmp) once it passes 8 MiB.\n"
	  "Exit status: 0 success, 1 failure (OUT is left as it was), 2 usage error.\n";

constexpr int32 kDefaultDelay = 10;

struct FrameSource {
	std::string path;
	int32 delay = kDefaultDelay;
};

// The most bytes of a frame's pixels copied into the animation at once.
constexpr size_t kPieceBytes = 256 * 1024;

// The pixels of a frame's bitmap stream (its header read as image) appended
// to the animation a piece at a time. B_OK, or the failed step's status with
// *reading telling whether it was a read of the frame.
status_t CopyPixels(BPositionIO* bits, const BitsImage& image, KmedBuilder* builder, bool* reading)
{
	// Rows without padding between them are copied as one long row.
	const uint64 rowLength = 4 * uint64(image.width);
	const bool packed = image.rowBytes == rowLength;
	const uint64 length = packed ? rowLength * image.height : rowLength;
	const uint32 rows = packed ? 1 : image.height;
	std::vector<uint8> piece(size_t(std::min<uint64>(length, kPieceBytes)));
	for (uint32 y = 0; y < rows; y++) {
		const off_t row = off_t(kBitmapHeaderSize) + off_t(y) * off_t(image.rowBytes);
		for (uint64 done = 0; done < length; done += piece.size()) {
			const size_t size = size_t(std::min<uint64>(piece.size(), length - done));
			// The header was checked against the stream's length: every
			// byte is there, and a short read is a failure.
			ssize_t got = bits->ReadAt(row + off_t(done), piece.data(), size);
			if (got != ssize_t(size)) {
				*reading = true;
				return got < 0 ? status_t(got) : B_IO_ERROR;
			}
			if (status_t status = builder->AddPixels(piece.data(), size, !image.hasAlpha);
				status != B_OK) {
				*reading = false;
				return status;
			}
		}
	}
	return B_OK;
}

// A frame file as a bitmap stream, through the roster (a bitmap stream is
// copied as it is), appended to the animation. The limits hold while the
// frame is read: the add-on checks its size before it allocates. The
// frame's bitmap stream stays in memory while small, else goes to a
// temporary file, and reaches the animation a piece at a time: no frame is
// held whole by the host.
bool AddFrame(const BTranslatorRoster& roster, const FrameSource& source,
	const LimitOptions& limits, const BSpoolIO& animation, KmedBuilder* builder, std::string* error)
{
	std::unique_ptr<BPositionIO> input = OpenInput(source.path, limits, error);
	if (!input)
		return false;
	BSpoolIO bits;
	GuardedOutput guarded(&bits, 0);
	BMessage settings;
	AddLimits(&settings, limits);
	input->Seek(0, SEEK_SET);
	status_t status
		= roster.Translate(input.get(), nullptr, &settings, &guarded, B_TRANSLATOR_BITMAP);
	if (status == B_OK && guarded.WriteError() != B_OK)
		status = guarded.WriteError();
	// A stream input that ran past --max-input, or whose read failed, is
	// told as such (a refused write of the temporary is told below).
	if (std::string problem = status != B_OK && guarded.WriteError() == B_OK
			? InputReadProblem(input.get(), source.path, limits, &status)
			: std::string();
		!problem.empty()) {
		*error = problem;
		return false;
	}
	if (status != B_OK) {
		// The add-on reports a refused write as its own status: the
		// temporary's own error tells what happened.
		if (guarded.WriteError() != B_OK) {
			*error = SpoolName(bits) + ": cannot write: " + StatusMessage(guarded.WriteError());
			return false;
		}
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
	input.reset();
	BitsImage image;
	if (status_t read = ReadBitsStream(&bits, &image, error); read != B_OK) {
		*error = (read == B_ILLEGAL_DATA ? source.path : SpoolName(bits)) + ": " + *error;
		return false;
	}
	// A bitmap stream is copied, not read by an add-on: its size is checked here.
	if (limits.maxPixels > 0 && uint64(image.width) * image.height > uint64(limits.maxPixels)) {
		settings.AddString(B_TRANSLATION_LIMIT_EXCEEDED, B_TRANSLATION_MAX_PIXELS);
		*error = source.path + ": " + ExceededLimitWords(settings, limits) + ": "
			+ DescribeStatus(B_NO_MEMORY);
		return false;
	}
	status = builder->BeginFrame(image.width, image.height, source.delay);
	bool reading = false;
	if (status == B_OK)
		status = CopyPixels(&bits, image, builder, &reading);
	if (status != B_OK) {
		*error = reading ? SpoolName(bits) + ": cannot read: " + StatusMessage(status)
						 : SpoolName(animation) + ": cannot write: " + StatusMessage(status);
		return false;
	}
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
			+ "): " + DescribeStatus(B_NO_MEMORY));

	BTranslatorRoster roster;
	if (!LoadRoster(addOnSpecs, &roster, &error))
		return Fail(error);
	SettingsVocabulary vocabulary;
	vocabulary.Learn(roster);
	for (const std::string& setting : settings) {
		if (!AddExtensionSetting(&extension, setting, vocabulary, &error))
			return Usage(kUsage, error);
	}

	// The animated bitmap stream, built as the frames are read: in memory
	// while small, else in a temporary file, so the host holds a piece of
	// one frame at a time however many there are.
	const bool progress = isatty(STDERR_FILENO) != 0;
	BSpoolIO kmed;
	KmedBuilder builder(&kmed);
	if (status_t status = builder.Begin(uint32(sources.size())); status != B_OK)
		return Fail(SpoolName(kmed) + ": cannot write: " + StatusMessage(status));
	for (size_t i = 0; i < sources.size(); i++) {
		if (progress)
			fprintf(stderr, "\rtranskit: reading frame %zu of %zu", i + 1, sources.size());
		if (!AddFrame(roster, sources[i], limits, kmed, &builder, &error)) {
			if (progress)
				fputc('\n', stderr);
			return Fail(error);
		}
	}
	if (progress)
		fprintf(stderr, "\rtranskit: writing %zu frames to %s\n", sources.size(), output.c_str());
	if (status_t status = builder.Finish(); status != B_OK)
		return Fail(SpoolName(kmed) + ": cannot write: " + StatusMessage(status));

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
	// One animation written: the writer may use the cores this process may
	// run on (each frame's Best table is fitted in turn).
	extension.AddInt32(B_TRANSLATOR_EXT_THREADS, WorkPool::AvailableCores());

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
		status = B_NO_MEMORY;
	if (status != B_OK) {
		file.Discard();
		if (guarded.LimitReached()) {
			return Fail(
				output + ": " + OutputLimitWords(limits) + ": " + DescribeStatus(B_NO_MEMORY));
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
