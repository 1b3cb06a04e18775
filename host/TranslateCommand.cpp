#include <cstdio>

#include "Commands.h"
#include "ExtensionArgs.h"
#include "FileTranslation.h"
#include "HostStreams.h"
#include "LimitOptions.h"
#include "OptionParser.h"
#include "FramePngs.h"
#include "RosterOptions.h"
#include "SettingsVocabulary.h"
#include "StatusName.h"
#include "TypeCode.h"

namespace {

const char kUsage[]
	= "usage: transkit translate [-v] [--addon A]... --to TYPE [--via TYPE] [--from TYPE]\n"
	  "                          [--set KEY=VALUE]... IN OUT\n"
	  "Converts IN into TYPE and writes OUT; either may be '-' (standard input/output).\n"
	  "  --to TYPE      wanted type: a four-character code or bits, gif, xpm, png, kmed\n"
	  "  --via TYPE     with --to png: bits (the default), or kmed for one PNG per\n"
	  "                 frame (OUT-0001.png, ...) of the frame's own rectangle, with\n"
	  "                 each frame's position and running time printed\n"
	  "  --from TYPE    take IN to be of TYPE and skip identification\n"
	  "  -v, --verbose  say which add-ons were used: one, or a reader into bits and a\n"
	  "                 writer of TYPE when no add-on turns IN into TYPE itself\n"
	  ADDON_OPTION_HELP
	  "  --set K=V      a setting for the add-ons (repeatable): KEY=VALUE for the\n"
	  "                 add-ons' settings listed below, or the raw typed forms\n"
	  "                 int32:KEY=INT bool:KEY=BOOL data:KEY=HEX\n"
	  LIMIT_OPTION_HELP
	  "Exit status: 0 success, 1 failure, 2 usage error. A failure leaves a named OUT as\n"
	  "it was (a new OUT is not created); OUT '-' keeps what was written.\n";

// --via: with --to png, kmed asks the reader for the animated bitmap stream
// and each frame becomes a PNG of its own; bits is plain --to png.
struct PngRequest {
	std::optional<uint32> via;
};

// Takes "--via TYPE"; false for any other option.
bool ParsePngArgument(const std::string& option, const std::string& value, PngRequest* png,
	std::string* problem)
{
	if (option != "--via")
		return false;
	std::optional<uint32> type = ParseTypeCode(value);
	if (!type || (*type != FourCC("bits") && *type != FourCC("kmed")))
		*problem = "--via must be bits or kmed, not '" + value + "'";
	else
		png->via = type;
	return true;
}

// Checks --via once all options are read; with kmed, sets the type to ask
// the reader for. Returns a problem for the usage message, or "".
std::string FinishPngRequest(const PngRequest& png, const std::string& output,
	std::optional<uint32>* outType)
{
	if (!png.via)
		return "";
	if (!*outType || **outType != B_PNG_FORMAT)
		return "--via needs --to png";
	if (*png.via != FourCC("kmed"))
		return "";
	if (output == "-")
		return "--via kmed writes one file per frame: OUT cannot be '-'";
	*outType = png.via;
	return "";
}

struct TranslateOptions {
	std::vector<std::string> addOnSpecs;
	std::optional<uint32> outType;
	std::optional<uint32> inType;
	PngRequest png;
	BMessage extension;
	std::vector<std::string> settings;   // the --set arguments
	bool hasExtension = false;           // --set given
	bool verbose = false;
	LimitOptions limits;
	std::string input;
	std::string output;
};

}  // namespace

int RunTranslate(const Arguments& arguments)
{
	TranslateOptions options;
	bool wantsHelp = false;
	std::vector<std::string> positional;
	std::vector<ParsedOption> parsed;
	std::string problem;
	const OptionParser parser({{"help", 'h', false}, {"verbose", 'v', false}, {"addon", 'a', true}, {"to", 't', true},
		{"from", 'f', true}, {"set", 's', true}, {"via", 0, true}, LIMIT_OPTION_SPECS});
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
	if (positional.size() != 2)
		return Usage(kUsage, "need IN and OUT");
	options.input = positional[0];
	options.output = positional[1];
	if (std::string problem = FinishPngRequest(options.png, options.output, &options.outType);
		!problem.empty())
		return Usage(kUsage, problem);
	if (!options.outType)
		return Usage(kUsage, "--to is required");
	if (SameFile(options.input, options.output))
		return Usage(kUsage, "IN and OUT are the same file");

	BTranslatorRoster roster;
	std::string error;
	if (!LoadRoster(options.addOnSpecs, &roster, &error))
		return Fail(error);
	// The named settings are the add-ons' own, checked before anything is
	// read or written.
	SettingsVocabulary vocabulary;
	vocabulary.Learn(roster);
	for (const std::string& setting : options.settings) {
		if (!AddExtensionSetting(&options.extension, setting, vocabulary, &error))
			return Usage(kUsage, error);
	}

	TranslationRequest request;
	request.outType = *options.outType;
	request.inType = options.inType;
	request.settings = options.extension;
	request.reencode = options.hasExtension;
	request.limits = options.limits;
	FileTranslation translation(roster, request);
	if (translation.Prepare(options.input) != B_OK)
		return Fail(translation.Message());
	BMallocIO frames;
	bool perFrame = options.png.via && *options.outType == FourCC("kmed");
	status_t status = perFrame ? translation.TranslateToMemory(&frames)
		: translation.Write(options.output);
	if (status != B_OK)
		return Fail(translation.Message());
	if (options.verbose) {
		fprintf(stderr, "transkit: %s: %s\n", options.input.c_str(),
			DescribeRoute(roster, translation.Route(), *options.outType).c_str());
	}
	// --via kmed: one PNG per frame, each frame's bitmap stream written by
	// the add-on that writes PNG.
	if (perFrame) {
		return WriteFramePngs(roster, frames, options.extension, options.output,
			options.limits.maxOutput);
	}
	if (translation.Commit() != B_OK)
		return Fail(translation.Message());
	return 0;
}
