// transkit animate: frames (PNG, bitmap streams, anything an add-on turns
// into a bitmap) gathered into an animated bitmap stream ('kmed') and handed
// to the add-on that writes it as the output type (an animated GIF). The
// encoding is the add-on's; transkit only gathers the frames and settings.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BitmapStreamFormat.h"
#include "Commands.h"
#include "ExtensionArgs.h"
#include "FrameList.h"
#include "HostStreams.h"
#include "InputOpening.h"
#include "KmedBuilder.h"
#include "KmedReader.h"
#include "LimitOptions.h"
#include "OptionParser.h"
#include "OutputFile.h"
#include "OutputType.h"
#include "RosterOptions.h"
#include "SettingsVocabulary.h"
#include "SpoolIO.h"
#include "SpoolName.h"
#include "StatusName.h"
#include "Translation.h"
#include "TranslationLimits.h"
#include "TranslatorExtensions.h"
#include "TypeCode.h"
#include "WorkPool.h"

namespace {

// A delay or loop count as the writer stores it: 16 bits.
constexpr NumberForm kTwoBytes = {NumberKind::kCount, 0, 65535};

const std::vector<OptionDefinition> kOptions = {
	{.name = "delay",
		.shortName = 'd',
		.value = OptionValue::kNumber,
		.number = kTwoBytes,
		.help = "  --delay N      each frame's delay in hundredths of a second (default 10;\n"
				"                 frames of a frame list keep their own)\n"},
	{.name = "loop",
		.shortName = 'l',
		.value = OptionValue::kNumber,
		.number = kTwoBytes,
		.word = "none",
		.help = "  --loop N       times the animation plays again, 0 forever (the default),\n"
				"                 or none for no loop block (played once)\n"},
	{.name = "to",
		.shortName = 't',
		.value = OptionValue::kText,
		.help = "  --to TYPE      the type to write (default: the type OUT's extension names,\n"
				"                 else gif); apng writes an animated PNG, webp an animated\n"
				"                 WebP\n"},
	{.name = "force",
		.help = "  --force        write OUT though its extension names another type than --to,\n"
				"                 or over an existing file of another type\n"},
	ADDON_OPTION,
	{.name = "set",
		.shortName = 's',
		.value = OptionValue::kText,
		.help = "  --set K=V      a setting for the add-on, as for translate; the palette is\n"
				"                 best unless one is set\n"},
	LIMIT_OPTION_SPECS,
	{.name = "help", .shortName = 'h'},
};

const std::string kUsage
	= "usage: transkit animate [--addon A]... [--to TYPE] [--delay N] [--loop N|none]\n"
	  "                        [--force] [--set KEY=VALUE]... FRAME... OUT\n"
	  "Writes the frames, in the order given, as one animation (an animated GIF,\n"
	  "or with --to an animated WebP or PNG).\n"
	  "A FRAME is an image file (PNG, a bitmap stream, or anything an add-on reads\n"
	  "into a bitmap), a directory (its image files in name order), or the frame\n"
	  "list OUT.json written by 'transkit translate --via kmed --compose' (its\n"
	  "files with their own delays, and its loop count).\n"
	+ OptionParser(kOptions).Help()
	+ "Every frame is a whole picture placed at the top left of the screen, which\n"
	  "is as large as the largest frame; transparent pixels show nothing. The frames\n"
	  "are read one at a time into the animation, kept in a temporary file in TMPDIR\n"
	  "(else /tmp) once it passes 8 MiB.\n"
	  "OUT is never one of the frames, nor (without --force) an existing file that an\n"
	  "add-on reads as another type than the one written.\n"
	  "Exit status: 0 success, 1 failure (OUT is left as it was), 2 usage error.\n";

// In hundredths of a second. The help text in kUsage repeats this number as words, so the two have
// to change together.
constexpr int32 kDefaultDelay = 10;

// A frame that is named but not yet read. Keeping only path and delay lets RunAnimate check the
// whole list against OUT and --max-frames before it decodes anything.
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
	TranslationCall call;
	call.source = input.get();
	call.sourceName = InputName(source.path);
	call.destination = &bits;
	call.destinationName = SpoolName(bits);
	call.outType = B_TRANSLATOR_BITMAP;
	call.limits = limits;
	BMessage settings;
	TranslationResult result = TranslateAndExplain(roster, call, &settings);
	for (const std::string& warning : result.warnings)
		fprintf(stderr, "transkit: %s\n", warning.c_str());
	if (result.status != B_OK) {
		*error = result.message;
		return false;
	}
	input.reset();
	BitsImage image;
	if (status_t read = ReadBitsStream(&bits, &image, error); read != B_OK) {
		*error = (read == B_ILLEGAL_DATA ? call.sourceName : SpoolName(bits)) + ": " + *error;
		return false;
	}
	// A bitmap stream is copied, not read by an add-on: its size is checked here.
	if (limits.maxPixels > 0 && uint64(image.width) * image.height > uint64(limits.maxPixels)) {
		settings.AddString(B_TRANSLATION_LIMIT_EXCEEDED, B_TRANSLATION_MAX_PIXELS);
		*error = call.sourceName + ": " + ExceededLimitWords(settings, limits) + ": "
			+ DescribeStatus(B_LIMIT_REACHED);
		return false;
	}
	status_t status = builder->BeginFrame(image.width, image.height, source.delay);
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

// What OUT must not be, told before any frame is read: an existing file
// that an add-on reads as another type than the one written, which is most
// likely the last frame standing where OUT was forgotten (without force);
// or, for the type OUT's extension named, a name no add-on writes as an
// animation. A problem for the usage message, or "".
std::string OutputProblem(const BTranslatorRoster& roster, const std::string& output,
	uint32 outType, bool typeFromName, bool force, const LimitOptions& limits)
{
	translator_info writer{};
	if (typeFromName
		&& roster.FindTranslator(B_TRANSLATOR_ANIMATED_BITMAP, outType, &writer) != B_OK) {
		return "OUT '" + output + "' is named as " + TypeWord(outType)
			+ ", which no add-on writes as an animation (--to names the type)";
	}
	struct stat info;
	if (force || stat(output.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
		return "";
	// The file is only identified, as every input is.
	std::string error;
	std::unique_ptr<BPositionIO> existing = OpenInput(output, limits, &error);
	if (!existing)
		return "";
	BMessage settings;
	AddLimits(&settings, limits);
	translator_info found{};
	if (roster.Identify(existing.get(), &settings, &found) != B_OK || found.type == outType)
		return "";
	return "OUT '" + output + "' exists and is " + TypeWord(found.type) + ", not "
		+ TypeWord(outType) + " (--force writes over it)";
}

// What animate was asked, once its options are read.
struct AnimateRequest {
	const std::vector<std::string>& addOnSpecs;
	const std::vector<std::string>& frames;  // the FRAME arguments
	const std::string& output;
	const std::vector<std::string>& settings;  // the --set arguments
	const LimitOptions& limits;
	int32 delay;
	std::optional<int32> loop;  // unset: the list's, else forever
	bool noLoop;
	uint32 outType;
	bool typeFromName;  // outType is what OUT's extension names
	bool force;  // --force
};

// The frames the arguments name, in order, with the loop count of a frame
// list among them. 0, or the exit code of the failure (told).
int GatherFrames(const AnimateRequest& request, std::vector<FrameSource>* sources,
	std::optional<int32>* listLoop, bool* fromList)
{
	std::string error;
	for (const std::string& argument : request.frames) {
		// A frame list named as OUT would be replaced by the animation.
		if (argument == request.output || SameFile(argument, request.output))
			return Usage(kUsage, "a FRAME and OUT are the same file: '" + request.output + "'");
		if (!ExpandArgument(argument, request.delay, request.limits, sources, listLoop, fromList,
				&error))
			return Fail(error);
	}
	for (const FrameSource& source : *sources) {
		if (source.path == request.output || SameFile(source.path, request.output))
			return Usage(kUsage, "a FRAME and OUT are the same file: '" + request.output + "'");
	}
	const int64 maxFrames = request.limits.maxFrames;
	if (maxFrames > 0 && int64(sources->size()) > maxFrames)
		return Fail(request.output + ": " + std::to_string(sources->size())
			+ " frames, more than --max-frames allows (" + std::to_string(maxFrames)
			+ "): " + DescribeStatus(B_LIMIT_REACHED));
	return 0;
}

// The animated bitmap stream, built as the frames are read: in memory
// while small, else in a temporary file, so the host holds a piece of one
// frame at a time however many there are. 0, or the exit code of the
// failure (told).
int BuildAnimation(const BTranslatorRoster& roster, const std::vector<FrameSource>& sources,
	const AnimateRequest& request, BSpoolIO* kmed)
{
	const bool progress = isatty(STDERR_FILENO) != 0;
	KmedBuilder builder(kmed);
	if (status_t status = builder.Begin(uint32(sources.size())); status != B_OK)
		return Fail(SpoolName(*kmed) + ": cannot write: " + StatusMessage(status));
	std::string error;
	for (size_t i = 0; i < sources.size(); i++) {
		if (progress)
			fprintf(stderr, "\rtranskit: reading frame %zu of %zu", i + 1, sources.size());
		if (!AddFrame(roster, sources[i], request.limits, *kmed, &builder, &error)) {
			if (progress)
				fputc('\n', stderr);
			return Fail(error);
		}
	}
	if (progress) {
		fprintf(stderr, "\rtranskit: writing %zu frames to %s\n", sources.size(),
			request.output.c_str());
	}
	if (status_t status = builder.Finish(); status != B_OK)
		return Fail(SpoolName(*kmed) + ": cannot write: " + StatusMessage(status));
	return 0;
}

// The writer's settings beside the --set ones: the frames are whole
// pictures; the loop block as asked, else the list's, else forever; the
// palette the one the writer describes as "best" unless one is set.
void AddAnimationSettings(const AnimateRequest& request, const SettingsVocabulary& vocabulary,
	std::optional<int32> listLoop, bool fromList, BMessage* extension)
{
	extension->AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	// The writer's "loop" counts -1 as no loop block and 0 as forever.
	constexpr int32 kNoLoopBlock = -1;
	constexpr int32 kLoopForever = 0;
	int32 loopSetting = kLoopForever;
	if (request.noLoop)
		loopSetting = kNoLoopBlock;
	else if (request.loop)
		loopSetting = *request.loop;
	else if (fromList)
		loopSetting = listLoop.value_or(kNoLoopBlock);
	extension->RemoveName("loop");
	extension->AddInt32("loop", loopSetting);
	int32 palette;
	std::optional<int32> best = vocabulary.ValueOf("palette", "best");
	if (extension->FindInt32("palette", &palette) != B_OK && best)
		extension->AddInt32("palette", *best);
	// One animation written: the writer may use the cores this process may
	// run on (each frame's Best table is fitted in turn).
	extension->AddInt32(B_TRANSLATOR_EXT_THREADS, WorkPool::AvailableCores());
}

// The animated bitmap stream written as OUT by the add-on that writes
// animations of the wanted type; OUT is replaced only when it is whole.
int WriteAnimation(const BTranslatorRoster& roster, const AnimateRequest& request, BSpoolIO* kmed,
	BMessage* extension)
{
	translator_info info{};
	if (roster.FindTranslator(B_TRANSLATOR_ANIMATED_BITMAP, request.outType, &info) != B_OK)
		return Fail(request.output + ": no add-on writes animations as '"
			+ TypeCodeText(request.outType) + "': " + DescribeStatus(B_NO_TRANSLATOR));
	std::string error;
	OutputFile file;
	if (file.Open(request.output, &error) != B_OK)
		return Fail(error);
	TranslationCall call;
	call.source = kmed;
	call.sourceName = SpoolName(*kmed);
	// The frames are the user's, the stream of them the host's: the words
	// about the data name the animation being written.
	call.subject = request.output;
	call.sourceInfo = info;
	call.destination = file.Stream();
	call.destinationName = request.output;
	call.outType = request.outType;
	call.limits = request.limits;
	if (request.limits.maxOutput > 0)
		call.outputRoom = request.limits.maxOutput;
	TranslationResult result = TranslateAndExplain(roster, call, extension);
	for (const std::string& warning : result.warnings)
		fprintf(stderr, "transkit: %s\n", warning.c_str());
	if (result.status != B_OK) {
		file.Discard();
		return Fail(result.message);
	}
	if (file.Commit(&error) != B_OK)
		return Fail(error);
	return 0;
}

// What animate does once its options are read.
int Animate(const AnimateRequest& request)
{
	std::vector<FrameSource> sources;
	std::optional<int32> listLoop;
	bool fromList = false;
	if (int code = GatherFrames(request, &sources, &listLoop, &fromList); code != 0)
		return code;
	BTranslatorRoster roster;
	std::string error;
	if (!LoadRoster(request.addOnSpecs, &roster, &error))
		return Fail(error);
	ApplySandbox(request.limits, &roster);
	if (std::string problem = OutputProblem(roster, request.output, request.outType,
			request.typeFromName, request.force, request.limits);
		!problem.empty())
		return Usage(kUsage, problem);
	SettingsVocabulary vocabulary;
	vocabulary.Learn(roster);
	BMessage extension;
	for (const std::string& setting : request.settings) {
		if (!AddExtensionSetting(&extension, setting, vocabulary, &error))
			return Usage(kUsage, error);
	}
	BSpoolIO kmed;
	if (int code = BuildAnimation(roster, sources, request, &kmed); code != 0)
		return code;
	AddAnimationSettings(request, vocabulary, listLoop, fromList, &extension);
	return WriteAnimation(roster, request, &kmed, &extension);
}

}  // namespace

int RunAnimate(const Arguments& arguments)
{
	std::vector<std::string> addOnSpecs;
	std::vector<std::string> positional;
	std::vector<ParsedOption> parsed;
	std::string problem;
	const OptionParser parser(kOptions);
	if (!parser.Parse(arguments, &parsed, &positional, &problem))
		return Usage(kUsage, problem);
	LimitOptions limits;
	if (!ReadLimitEnvironment(&limits, &problem))
		return Usage(kUsage, problem);
	int32 delay = kDefaultDelay;
	std::optional<int32> loop;  // unset: the list's, else forever
	bool noLoop = false;
	std::optional<uint32> toType;  // --to
	bool force = false;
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
			delay = int32(option.number);
		} else if (option.name == "loop") {
			if (value == "none") {
				noLoop = true;
			} else {
				loop = int32(option.number);
				noLoop = false;
			}
		} else if (option.name == "to") {
			toType = ParseTypeCode(value);
			if (!toType)
				return Usage(kUsage, "not a type code: '" + value + "'");
		} else if (option.name == "force") {
			force = true;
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
	std::optional<uint32> namedType = toType;
	if (std::string problem = TypeFromOutput(output, force, &namedType); !problem.empty())
		return Usage(kUsage, problem);
	const uint32 outType = namedType.value_or(B_GIF_FORMAT);
	const bool typeFromName = !toType && namedType;

	AnimateRequest request{addOnSpecs, positional, output, settings, limits, delay, loop, noLoop,
		outType, typeFromName, force};
	return Animate(request);
}
