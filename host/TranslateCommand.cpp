#include <cstdio>

#include "Commands.h"
#include "ExtensionArgs.h"
#include "GuardedOutput.h"
#include "HostStreams.h"
#include "LimitOptions.h"
#include "OptionParser.h"
#include "OutputFile.h"
#include "PngOutput.h"
#include "PngReader.h"
#include "RosterOptions.h"
#include "SettingsVocabulary.h"
#include "StatusName.h"
#include "TypeCode.h"

namespace {

const char kUsage[]
	= "usage: transkit translate [-v] [--addon A]... --to TYPE [--via TYPE] [--from TYPE]\n"
	  "                          [--set KEY=VALUE]... IN OUT\n"
	  "Converts IN into TYPE and writes OUT; either may be '-' (standard input/output).\n"
	  "  --to TYPE      wanted type: a four-character code or bits, gif, xpm, kmed,\n"
	  "                 or png: the add-on makes a bitmap and transkit writes it as an\n"
	  "                 RGBA PNG file\n"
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

// --to png and --via: the add-on is asked for the 'via' type and transkit
// writes PNG files from what it returns.
struct PngRequest {
	bool wanted = false;
	std::optional<uint32> via;
};

// Takes "--to png" and "--via TYPE"; false when the argument is neither.
bool ParsePngArgument(const std::string& option, const std::string& value, PngRequest* png,
	std::string* problem)
{
	if (option == "--to" && (value == "png" || value == "PNG")) {
		png->wanted = true;
		return true;
	}
	if (option != "--via")
		return false;
	std::optional<uint32> type = ParseTypeCode(value);
	if (!type || (*type != FourCC("bits") && *type != FourCC("kmed")))
		*problem = "--via must be bits or kmed, not '" + value + "'";
	else
		png->via = type;
	return true;
}

// Checks the PNG options once all are read; sets the type to ask the add-on
// for. Returns a problem for the usage message, or "".
std::string FinishPngRequest(const PngRequest& png, const std::string& output,
	std::optional<uint32>* outType)
{
	if (!png.wanted)
		return png.via ? "--via needs --to png" : "";
	*outType = png.via.value_or(FourCC("bits"));
	if (**outType == FourCC("kmed") && output == "-")
		return "--via kmed writes one file per frame: OUT cannot be '-'";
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

	std::unique_ptr<BPositionIO> source = OpenInput(options.input, &error);
	if (!source)
		return Fail(error);
	// The add-ons take bitmap streams: a PNG is decoded into one first.
	if (IsPngStream(source.get())) {
		source = ReadPngAsBitmap(source.get(), &error);
		if (!source)
			return Fail(error);
	}

	// The settings message always carries the limits (0 where there is none).
	AddLimits(&options.extension, options.limits);
	BMessage* extension = &options.extension;
	// --from names the type; with one add-on loaded, that add-on reads it,
	// else the format tables choose. Without it the roster identifies IN.
	translator_info info{};
	if (options.inType) {
		info.type = *options.inType;
		info.translator = roster.CountTranslators() == 1 ? 1 : 0;
	}

	// PNG output is made from the add-on's stream once it is complete.
	BMallocIO pngStream;
	OutputFile output;
	if (!options.png.wanted && output.Open(options.output, &error) != B_OK)
		return Fail(error);
	GuardedOutput destination(options.png.wanted ? &pngStream : output.Stream(),
		options.png.wanted ? 0 : options.limits.maxOutput);

	source->Seek(0, SEEK_SET);
	translation_route route;
	status_t status = roster.TranslateRouted(source.get(), options.inType ? &info : nullptr,
		extension, &destination, *options.outType,
		options.hasExtension ? uint32(B_TRANSLATE_REENCODE) : 0u, &route);
	if (status == B_OK && destination.WriteError() != B_OK)
		status = destination.WriteError();
	if (status == B_OK && destination.LimitReached())
		status = B_NO_MEMORY;
	if (status != B_OK) {
		// A named OUT is left as it was; the temporary file goes.
		output.Discard();
		if (destination.LimitReached()) {
			return Fail(OutputName(options.output) + ": " + OutputLimitWords(options.limits)
				+ ": " + DescribeStatus(B_NO_MEMORY));
		}
		// The add-on reports any refused write as its own status: the
		// stream's own error tells what happened.
		if (destination.WriteError() != B_OK) {
			return Fail(OutputName(options.output) + ": cannot write: "
				+ StatusMessage(destination.WriteError()));
		}
		if (std::string words = ExceededLimitWords(options.extension, options.limits);
			!words.empty())
			return Fail(InputName(options.input) + ": " + words + ": " + DescribeStatus(status));
		// The kind of data, for the words: what --from said, else what the
		// add-ons find the input to be.
		translator_info found = info;
		if (!options.inType) {
			source->Seek(0, SEEK_SET);
			if (roster.Identify(source.get(), nullptr, &found) != B_OK)
				found.type = 0;
		}
		return Fail(InputName(options.input) + ": "
			+ StatusMessage(status, found.type != 0 ? TypeWord(found.type) : ""));
	}
	if (options.verbose) {
		fprintf(stderr, "transkit: %s: %s\n", options.input.c_str(),
			DescribeRoute(roster, route, *options.outType).c_str());
	}
	if (options.png.wanted)
		return WritePngOutput(pngStream, *options.outType, options.output,
			options.limits.maxOutput);
	if (output.Commit(&error) != B_OK)
		return Fail(error);
	return 0;
}
