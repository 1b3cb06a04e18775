#include <cstdio>

#include "Commands.h"
#include "ExtensionArgs.h"
#include "FrameList.h"
#include "GuardedOutput.h"
#include "HostStreams.h"
#include "KmedReader.h"
#include "LimitOptions.h"
#include "OptionParser.h"
#include "OutputFile.h"
#include "PngOutput.h"
#include "PngReader.h"
#include "RosterOptions.h"
#include "StatusName.h"
#include "TranslatorExtensions.h"
#include "TypeCode.h"

namespace {

const char kUsage[]
	= "usage: transkit translate [-v] [--addon A]... --to TYPE [--via TYPE [--compose]]\n"
	  "                          [--from TYPE]\n"
	  "                          [--set KEY=VALUE]... IN OUT\n"
	  "Converts IN into TYPE and writes OUT; either may be '-' (standard input/output).\n"
	  "  --to TYPE      wanted type: a four-character code or bits, gif, xpm, kmed,\n"
	  "                 or png: the add-on makes a bitmap and transkit writes it as an\n"
	  "                 RGBA PNG file\n"
	  "  --via TYPE     with --to png: bits (the default), or kmed for one PNG per\n"
	  "                 frame (OUT-0001.png, ...) of the frame's own rectangle, with\n"
	  "                 each frame's position and running time printed\n"
	  "  --compose      with --via kmed: each frame as the whole screen as a viewer\n"
	  "                 shows it (disposal applied, transparency as alpha), and\n"
	  "                 OUT.json with the loop count and each frame's own delay,\n"
	  "                 disposal, rectangle and transparent index\n"
	  "  --from TYPE    take IN to be of TYPE and skip identification\n"
	  "  -v, --verbose  say which add-ons were used: one, or a reader into bits and a\n"
	  "                 writer of TYPE when no add-on turns IN into TYPE itself\n"
	  ADDON_OPTION_HELP
	  "  --set K=V      a setting for the add-on: dither=BOOL interlace=BOOL\n"
	  "                 palette=websafe|greyscale|optimized|system|best|INT\n"
	  "                 transparency=none|chromakey|alpha|INT threshold=INT\n"
	  "                 speed=1..10 (best palette) loop=INT (animations)\n"
	  "                 chromakey=R,G,B[,A]  int32:KEY=INT bool:KEY=BOOL data:KEY=HEX\n"
	  "                 (IN already of TYPE is re-encoded through bits when any --set\n"
	  "                 is given, else copied)\n"
	  LIMIT_OPTION_HELP
	  "Exit status: 0 success, 1 failure, 2 usage error. A failure leaves a named OUT as\n"
	  "it was (a new OUT is not created); OUT '-' keeps what was written.\n";

// --to png and --via: the add-on is asked for the 'via' type and transkit
// writes PNG files from what it returns.
struct PngRequest {
	bool wanted = false;
	std::optional<uint32> via;
	bool compose = false;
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
		return png.via ? "--via needs --to png" : png.compose ? "--compose needs --to png" : "";
	*outType = png.via.value_or(FourCC("bits"));
	if (png.compose && **outType != FourCC("kmed"))
		return "--compose needs --via kmed";
	if (**outType == FourCC("kmed") && output == "-")
		return "--via kmed writes one file per frame: OUT cannot be '-'";
	return "";
}

// OUT.json beside the composed frames, from what the add-on told.
int WriteFrameList(const BMallocIO& stream, const BMessage& details, const std::string& output)
{
	KmedStream animation;
	std::string error;
	if (!ReadKmedStream(static_cast<const uint8*>(stream.Buffer()), stream.BufferLength(),
			&animation, &error))
		return Fail(error);
	FrameList list;
	list.width = animation.width;
	list.height = animation.height;
	if (!FrameListFromDetails(details, animation.frames.size(), output, &list, &error))
		return Fail(error);
	const std::string path = FrameListPath(output);
	const std::string text = FrameListJson(list);
	OutputFile file;
	if (file.Open(path, &error) != B_OK)
		return Fail(error);
	ssize_t written = file.Stream()->Write(text.data(), text.size());
	if (written != ssize_t(text.size())) {
		file.Discard();
		return Fail("cannot write '" + path + "'");
	}
	if (file.Commit(&error) != B_OK)
		return Fail(error);
	printf("frame list: %s\n", path.c_str());
	return 0;
}

struct TranslateOptions {
	std::vector<std::string> addOnSpecs;
	std::optional<uint32> outType;
	std::optional<uint32> inType;
	PngRequest png;
	BMessage extension;
	bool hasExtension = false;   // --set given
	bool verbose = false;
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
	const OptionParser parser({{"help", 'h', false}, {"verbose", 'v', false}, {"addon", 'a', true}, {"to", 't', true},
		{"from", 'f', true}, {"set", 's', true}, {"via", 0, true}, {"compose", 0, false},
		LIMIT_OPTION_SPECS});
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
		if (option.name == "verbose") {
			options.verbose = true;
		} else if (option.name == "compose") {
			options.png.compose = true;
		} else if (TakeLimitOption(option.name, value, &options.limits, &problem)) {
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
	if (options.png.compose) {
		// The add-on composes the frames and tells their details.
		options.extension.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	}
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
				+ DescribeStatus(destination.WriteError()));
		}
		if (std::string words = ExceededLimitWords(options.extension, options.limits);
			!words.empty())
			return Fail(options.input + ": " + words + ": " + DescribeStatus(status));
		return Fail(DescribeStatus(status));
	}
	if (options.verbose) {
		fprintf(stderr, "transkit: %s: %s\n", options.input.c_str(),
			DescribeRoute(roster, route, *options.outType).c_str());
	}
	if (options.png.wanted) {
		int written = WritePngOutput(pngStream, *options.outType, options.output,
			options.limits.maxOutput);
		if (written != 0 || !options.png.compose)
			return written;
		return WriteFrameList(pngStream, options.extension, options.output);
	}
	if (output.Commit(&error) != B_OK)
		return Fail(error);
	return 0;
}
