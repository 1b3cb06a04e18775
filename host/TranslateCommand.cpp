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
#include "StatusName.h"
#include "TypeCode.h"

namespace {

const char kUsage[]
	= "usage: transkit translate [--addon A]... --to TYPE [--via TYPE] [--from TYPE]\n"
	  "                          [--set KEY=VALUE]... IN OUT\n"
	  "Converts IN into TYPE and writes OUT; either may be '-' (standard input/output).\n"
	  "  --to TYPE      wanted type: a four-character code or bits, gif, xpm, kmed,\n"
	  "                 or png: the add-on makes a bitmap and transkit writes it as an\n"
	  "                 RGBA PNG file\n"
	  "  --via TYPE     with --to png: bits (the default), or kmed for one PNG per\n"
	  "                 frame (OUT-0001.png, ...) of the frame's own rectangle, with\n"
	  "                 each frame's position and running time printed\n"
	  "  --from TYPE    take IN to be of TYPE and skip identification\n"
	  ADDON_OPTION_HELP
	  "  --set K=V      a setting for the add-on: dither=BOOL interlace=BOOL\n"
	  "                 palette=websafe|greyscale|optimized|system|INT\n"
	  "                 transparency=none|chromakey|alpha|INT threshold=INT\n"
	  "                 chromakey=R,G,B[,A]  int32:KEY=INT bool:KEY=BOOL data:KEY=HEX\n"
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
	bool hasExtension = false;   // --set given
	LimitOptions limits;
	std::string input;
	std::string output;
};

}  // namespace

int RunTranslate(const Arguments& arguments)
{
	TranslateOptions options;
	std::vector<std::string> positional;
	std::vector<ParsedOption> parsed;
	std::string problem;
	const OptionParser parser({{"help", 'h', false}, {"addon", 'a', true}, {"to", 't', true},
		{"from", 'f', true}, {"set", 's', true}, {"via", 0, true}, LIMIT_OPTION_SPECS});
	if (!parser.Parse(arguments, &parsed, &positional, &problem))
		return Usage(kUsage, problem);
	if (!ReadLimitEnvironment(&options.limits, &problem))
		return Usage(kUsage, problem);
	for (const ParsedOption& option : parsed) {
		const std::string& value = option.value;
		if (option.name == "help") {
			fputs(kUsage, stdout);
			return 0;
		}
		if (TakeLimitOption(option.name, value, &options.limits, &problem)) {
			if (!problem.empty())
				return Usage(kUsage, problem);
		} else if (ParsePngArgument("--" + option.name, value, &options.png, &problem)) {
			if (!problem.empty())
				return Usage(kUsage, problem);
		} else if (option.name == "addon") {
			options.addOnSpecs.push_back(value);
		} else if (option.name == "set") {
			std::string error;
			if (!AddExtensionSetting(&options.extension, value, &error))
				return Usage(kUsage, error);
			options.hasExtension = true;
		} else {
			std::optional<uint32> type = ParseTypeCode(value);
			if (!type)
				return Usage(kUsage, "not a type code: '" + value + "'");
			(option.name == "to" ? options.outType : options.inType) = type;
		}
	}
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
	translator_info info{};
	status_t chosen;
	if (options.inType) {
		if (roster.CountTranslators() == 1) {
			info.type = *options.inType;
			info.translator = 1;
			chosen = B_OK;
		} else {
			chosen = roster.FindTranslator(*options.inType, *options.outType, &info);
		}
	} else {
		chosen = roster.Identify(source.get(), extension, &info, 0, nullptr, *options.outType);
	}
	if (chosen != B_OK) {
		if (std::string words = ExceededLimitWords(options.extension, options.limits);
			!words.empty())
			return Fail(options.input + ": " + words + ": " + DescribeStatus(chosen));
		return Fail(DescribeStatus(chosen));
	}

	// PNG output is made from the add-on's stream once it is complete.
	BMallocIO pngStream;
	OutputFile output;
	if (!options.png.wanted && output.Open(options.output, &error) != B_OK)
		return Fail(error);
	GuardedOutput destination(options.png.wanted ? &pngStream : output.Stream(),
		options.png.wanted ? 0 : options.limits.maxOutput);

	source->Seek(0, SEEK_SET);
	status_t status = roster.Translate(source.get(), &info, extension, &destination,
		*options.outType);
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
				+ DescribeStatus(destination.WriteError()));
		}
		if (std::string words = ExceededLimitWords(options.extension, options.limits);
			!words.empty())
			return Fail(options.input + ": " + words + ": " + DescribeStatus(status));
		return Fail(DescribeStatus(status));
	}
	if (options.png.wanted)
		return WritePngOutput(pngStream, *options.outType, options.output,
			options.limits.maxOutput);
	if (output.Commit(&error) != B_OK)
		return Fail(error);
	return 0;
}
