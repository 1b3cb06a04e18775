#include <cstdio>

#include "Commands.h"
#include "ExtensionArgs.h"
#include "FileTranslation.h"
#include "FrameList.h"
#include "FramePngs.h"
#include "HostStreams.h"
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
#include "TranslatorExtensions.h"
#include "TypeCode.h"
#include "WorkPool.h"

namespace {

const std::vector<OptionDefinition> kOptions = {
	{.name = "to",
		.shortName = 't',
		.value = OptionValue::kText,
		.help
		= "  --to TYPE      wanted type: a four-character code or bits, gif, xpm, png, kmed,\n"
		  "                 apng (an animated PNG, frames kept; OUT may end in .png),\n"
		  "                 webp, jpeg (or jpg); may be left out when OUT ends in .gif,\n"
		  "                 .png, .xpm, .bits, .kmed, .apng, .webp, .jpg or .jpeg, and is\n"
		  "                 refused when OUT's extension names another type (unless\n"
		  "                 --force); to and from webp an animation keeps its frames,\n"
		  "                 delays and loop count\n"},
	{.name = "via",
		.value = OptionValue::kText,
		.help = "  --via TYPE     with --to png: bits (the default), or kmed for one PNG per\n"
				"                 frame (OUT-0001.png, ...) of the frame's own rectangle, with\n"
				"                 each frame's position and running time printed\n"},
	{.name = "compose",
		.help = "  --compose      with --via kmed: each frame as the whole screen as a viewer\n"
				"                 shows it (disposal applied, transparency as alpha), and\n"
				"                 OUT.json with the loop count and each frame's own delay,\n"
				"                 disposal, rectangle and transparent index\n"},
	{.name = "from",
		.shortName = 'f',
		.value = OptionValue::kText,
		.help = "  --from TYPE    take IN to be of TYPE and skip identification\n"},
	{.name = "force",
		.help = "  --force        write OUT though its extension names another type than --to\n"},
	{.name = "reencode",
		.help = "  --reencode     decode IN and encode it again when it is already of TYPE (as\n"
				"                 --set does) rather than copy it; a GIF so re-encoded keeps\n"
				"                 its colours and is never written larger than IN\n"},
	{.name = "verbose",
		.shortName = 'v',
		.help = "  -v, --verbose  say which add-ons were used: one, or a reader into bits and a\n"
				"                 writer of TYPE when no add-on turns IN into TYPE itself; and\n"
				"                 what an add-on chose where a setting left it a choice (the\n"
				"                 lossy level and colours that met a GIF's max-size)\n"},
	ADDON_OPTION,
	{.name = "set",
		.shortName = 's',
		.value = OptionValue::kText,
		.help = "  --set K=V      a setting for the add-ons (repeatable): KEY=VALUE for the\n"
				"                 add-ons' settings listed below, or the raw typed forms\n"
				"                 int32:KEY=INT bool:KEY=BOOL data:KEY=HEX\n"},
	LIMIT_OPTION_SPECS,
	{.name = "help", .shortName = 'h'},
};

const std::string kUsage
	= "usage: transkit translate [-v] [--addon A]... [--to TYPE] [--via TYPE [--compose]]\n"
	  "                          [--from TYPE] [--force] [--reencode]\n"
	  "                          [--set KEY=VALUE]... IN OUT\n"
	  "Converts IN into TYPE and writes OUT; either may be '-' (standard input/output).\n"
	+ OptionParser(kOptions).Help()
	+ "Short forms: -t (--to), -f (--from), -a (--addon), -s (--set), -v (--verbose),\n"
	  "-h (--help); options take --opt VALUE or --opt=VALUE (-t VALUE, -tVALUE or\n"
	  "-t=VALUE); -- ends the options.\n"
	  "Exit status: 0 success, 1 failure, 2 usage error. A failure leaves a named OUT as\n"
	  "it was (a new OUT is not created); OUT '-' keeps what was written.\n";

// --via: with --to png, kmed asks the reader for the animated bitmap stream
// and each frame becomes a PNG of its own; bits is plain --to png.
struct PngRequest {
	// Empty when --via was not given. That differs from an explicit bits: "--via bits --to gif" is
	// refused, while a plain "--to gif" is fine.
	std::optional<uint32> via;
	bool compose = false;
};

// Takes "--via TYPE"; false for any other option.
bool ParsePngArgument(const std::string& option, const std::string& value, PngRequest* png,
	std::string* problem)
{
	if (option != "--via")
		return false;
	std::optional<uint32> type = ParseTypeCode(value);
	// Compares the parsed code, not the word, so a number equal to either type's code passes too.
	if (!type || (*type != B_TRANSLATOR_BITMAP && *type != B_TRANSLATOR_ANIMATED_BITMAP))
		*problem = "--via must be bits or kmed, not '" + value + "'";
	else
		png->via = type;
	// True even for a bad value, because the option was recognised. The caller must look at
	// problem to learn whether the value was accepted.
	return true;
}

// Checks --via and --compose once all options are read; with --via kmed,
// sets the type to ask the reader for. Returns a problem for the usage message, or "".
std::string FinishPngRequest(const PngRequest& png, const std::string& output,
	std::optional<uint32>* outType)
{
	// Also covers a missing --to when --via or --compose was given. A missing --to on its own
	// passes here with "" and is left to the caller.
	if (!*outType || **outType != B_PNG_FORMAT)
		return png.via ? "--via needs --to png" : png.compose ? "--compose needs --to png" : "";
	bool perFrame = png.via && *png.via == B_TRANSLATOR_ANIMATED_BITMAP;
	if (png.compose && !perFrame)
		return "--compose needs --via kmed";
	// Here --via bits ends up the same as no --via: outType stays PNG.
	if (!perFrame)
		return "";
	if (output == "-")
		return "--via kmed writes one file per frame: OUT cannot be '-'";
	*outType = png.via;
	return "";
}

// The frame list of the composed frames, from what the add-on told; made
// before any frame is written, so frames no add-on composed (IN already a
// kmed stream) fail with nothing written. B_OK, B_ILLEGAL_DATA with the
// problem, or the status of a read of the stream that failed.
status_t MakeFrameList(BPositionIO* stream, const BMessage& details, const std::string& output,
	FrameList* list, std::string* error)
{
	KmedStream animation;
	if (status_t status = IndexKmedStream(stream, &animation, error); status != B_OK)
		return status;
	list->width = animation.width;
	list->height = animation.height;
	return FrameListFromDetails(details, animation.frames.size(), output, list, error)
		? B_OK
		: B_ILLEGAL_DATA;
}

// OUT.json beside the composed frames.
int WriteFrameList(const FrameList& list, const std::string& output)
{
	std::string error;
	const std::string path = FrameListPath(output);
	const std::string text = FrameListJson(list);
	OutputFile file;
	if (file.Open(path, &error) != B_OK)
		return Fail(error);
	ssize_t written = file.Stream()->Write(text.data(), text.size());
	// A short write and a negative error code both differ from the text's size, so either one
	// leads to Discard and never reaches Commit.
	if (written != ssize_t(text.size())) {
		file.Discard();
		return Fail("cannot write '" + path + "'");
	}
	if (file.Commit(&error) != B_OK)
		return Fail(error);
	// Standard output is free for this line, since --via kmed refuses '-' as OUT.
	printf("frame list: %s\n", path.c_str());
	return 0;
}

struct TranslateOptions {
	std::vector<std::string> addOnSpecs;
	std::optional<uint32> outType;
	std::optional<uint32> inType;
	PngRequest png;
	BMessage extension;
	std::vector<std::string> settings;  // the --set arguments
	bool hasExtension = false;  // --set given
	bool verbose = false;
	bool force = false;  // OUT's extension may name another type than --to
	bool reencode = false;  // --reencode: a source of the wanted type is not copied
	LimitOptions limits;
	std::string input;
	std::string output;
};

// The add-ons loaded and the named settings checked against what they
// describe, before anything is read or written; without any, the add-ons
// are not asked for them. 0, or the exit code of the failure (told).
int LoadAddOns(TranslateOptions* options, BTranslatorRoster* roster)
{
	std::string error;
	if (!LoadRoster(options->addOnSpecs, roster, &error))
		return Fail(error);
	// One file: its one worker is forked straight from transkit.
	ApplySandbox(options->limits, roster, true);
	SettingsVocabulary vocabulary;
	if (!options->settings.empty())
		vocabulary.Learn(*roster);
	for (const std::string& setting : options->settings) {
		if (!AddExtensionSetting(&options->extension, setting, vocabulary, &error))
			return Usage(kUsage, error);
	}
	if (options->png.compose) {
		// The add-on composes the frames and tells their details.
		options->extension.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	}
	return 0;
}

// --via kmed: one PNG per frame of the animated bitmap stream in frames,
// each frame's bitmap stream written by the add-on that writes PNG; with
// --compose the frame list beside them. details is what the reader told.
int WriteFrames(const BTranslatorRoster& roster, const TranslateOptions& options, BSpoolIO* frames,
	const BMessage& details)
{
	FrameList list;
	if (options.png.compose) {
		std::string error;
		status_t status = MakeFrameList(frames, details, options.output, &list, &error);
		if (status != B_OK && status != B_ILLEGAL_DATA)
			return Fail(SpoolName(*frames) + ": " + error);
		if (status != B_OK) {
			return Fail(InputName(options.input) + ": the frames were not composed (" + error
				+ "): " + DescribeStatus(B_NO_TRANSLATOR));
		}
	}
	int written = WriteFramePngs(roster, frames, SpoolName(*frames), options.extension,
		options.output, options.limits);
	if (written != 0 || !options.png.compose)
		return written;
	return WriteFrameList(list, options.output);
}

// What translate does once its options are read.
int TranslateFile(TranslateOptions* options)
{
	BTranslatorRoster roster;
	if (int code = LoadAddOns(options, &roster); code != 0)
		return code;
	TranslationRequest request;
	request.outType = *options->outType;
	request.inType = options->inType;
	request.settings = options->extension;
	request.reencode = options->hasExtension || options->reencode;
	request.limits = options->limits;
	// One translation: the add-on may use the cores this process may run on.
	request.threads = WorkPool::AvailableCores();
	FileTranslation translation(roster, request);
	if (translation.Prepare(options->input) != B_OK)
		return Fail(translation.Message());
	// --via kmed: the animated bitmap stream in memory while small, else in
	// a temporary file, read back a frame at a time.
	BSpoolIO frames;
	bool perFrame = options->png.via && *options->outType == B_TRANSLATOR_ANIMATED_BITMAP;
	status_t status
		= perFrame ? translation.TranslateToSpool(&frames) : translation.Write(options->output);
	for (const std::string& warning : translation.Warnings())
		fprintf(stderr, "transkit: %s\n", warning.c_str());
	if (status != B_OK)
		return Fail(translation.Message());
	if (options->verbose) {
		fprintf(stderr, "transkit: %s: %s\n", options->input.c_str(),
			DescribeRoute(roster, translation.Route(), *options->outType).c_str());
		// What the add-on chose where a setting left it a choice.
		const char* note = nullptr;
		for (int32 i = 0;
			 translation.Extension().FindString(B_TRANSLATOR_EXT_NOTE, i, &note) == B_OK; i++)
			fprintf(stderr, "transkit: %s: %s\n", options->input.c_str(), note);
		if (translation.KeptInput()) {
			fprintf(stderr,
				"transkit: %s: re-encoded it would be larger than its own %lld bytes, which were "
				"written instead\n",
				options->input.c_str(), (long long)translation.BytesOut());
		}
	}
	// An output made of data that ended early or was damaged is kept, as
	// libjpeg's tools keep theirs, and the run ends with status 1.
	int incomplete = translation.Incomplete() ? 1 : 0;
	if (perFrame) {
		int written = WriteFrames(roster, *options, &frames, translation.Extension());
		return written != 0 ? written : incomplete;
	}
	if (translation.Commit() != B_OK)
		return Fail(translation.Message());
	return incomplete;
}

}  // namespace

int RunTranslate(const Arguments& arguments)
{
	TranslateOptions options;
	bool wantsHelp = false;
	std::vector<std::string> positional;
	std::vector<ParsedOption> parsed;
	std::string problem;
	const OptionParser parser(kOptions);
	if (!parser.Parse(arguments, &parsed, &positional, &problem))
		return Usage(kUsage, problem);
	if (!ReadLimitEnvironment(&options.limits, &problem))
		return Usage(kUsage, problem);
	for (const ParsedOption& option : parsed) {
		const std::string& value = option.value;
		if (option.name == "help") {
			wantsHelp = true;
		} else if (option.name == "verbose") {
			options.verbose = true;
		} else if (option.name == "compose") {
			options.png.compose = true;
		} else if (option.name == "force") {
			options.force = true;
		} else if (option.name == "reencode") {
			options.reencode = true;
		} else if (TakeLimitOption(option.name, value, &options.limits, &problem)) {
			if (!problem.empty())
				return Usage(kUsage, problem);
		} else if (ParsePngArgument("--" + option.name, value, &options.png, &problem)) {
			if (!problem.empty())
				return Usage(kUsage, problem);
		} else if (option.name == "addon") {
			options.addOnSpecs.push_back(value);
		} else if (option.name == "set") {
			// Checked against the add-ons' settings once they are loaded.
			if (!CheckExtensionSyntax(value, &problem))
				return Usage(kUsage, problem);
			options.settings.push_back(value);
			options.hasExtension = true;
		} else {
			std::optional<uint32> type = ParseTypeCode(value);
			if (!type)
				return Usage(kUsage, "not a type code: '" + value + "'");
			(option.name == "to" ? options.outType : options.inType) = type;
		}
	}
	if (wantsHelp)
		return PrintHelp(kUsage, options.addOnSpecs);
	if (positional.size() > 2)
		return Usage(kUsage, "unexpected argument '" + positional[2] + "' (IN and OUT come last)");
	if (positional.size() != 2)
		return Usage(kUsage, "need IN and OUT");
	options.input = positional[0];
	options.output = positional[1];
	if (options.input.empty() || options.output.empty())
		return Usage(kUsage, "IN and OUT need a name, not ''");
	if (std::string problem = TypeFromOutput(options.output, options.force, &options.outType);
		!problem.empty())
		return Usage(kUsage, problem);
	if (std::string problem = FinishPngRequest(options.png, options.output, &options.outType);
		!problem.empty())
		return Usage(kUsage, problem);
	if (!options.outType)
		return Usage(kUsage, "--to is required");
	if (SameFile(options.input, options.output))
		return Usage(kUsage, "IN and OUT are the same file: '" + options.output + "'");
	if (options.output == "-" && IsStandardOutput(options.input))
		return Usage(kUsage, "IN and standard output are the same file: '" + options.input + "'");

	return TranslateFile(&options);
}
