#include <cstdio>
#include <memory>

#include "Commands.h"
#include "HostStreams.h"
#include "IdentifyDetails.h"
#include "Json.h"
#include "LimitOptions.h"
#include "OptionParser.h"
#include "RosterOptions.h"
#include "StatusName.h"
#include "TranslatorExtensions.h"
#include "TypeCode.h"

namespace {

// The line of a file that no add-on took, or that could not be opened.
void PrintRefusal(const std::string& file, status_t status, bool json)
{
	if (json) {
		JsonObject line;
		line.Add("file", file).Add("status", int(status)).Add("status_name", StatusName(status));
		printf("%s\n", line.Text().c_str());
	} else {
		printf("%s: not identified: %s\n", file.c_str(), DescribeStatus(status).c_str());
	}
}

// -j is --jobs wherever it is taken (convert): --json has no short form.
const std::vector<OptionDefinition> kOptions = {
	ADDON_OPTION,
	{.name = "json", .help = "  --json         one JSON object per file\n"},
	LIMIT_OPTION_SPECS,
	{.name = "to", .shortName = 't', .value = OptionValue::kText},
	{.name = "help", .shortName = 'h'},
};

const std::string kUsage
	= "usage: transkit identify [--addon A]... [--to TYPE] [--json] FILE...\n"
	  "Asks every add-on about each file and names the best one's reading.\n"
	  "TYPE is a four-character code or bits, gif, xpm, png, kmed, apng, webp, jpeg\n"
	  "(jpg); 0 (the default) means any.\n"
	+ OptionParser(kOptions).Help() + "Short forms: -a (--addon), -t (--to), -h (--help).\n";

// The details of the one add-on that identified the file.
IdentifyDetails AskDetails(const BTranslatorRoster& roster, const translator_info& info,
	BPositionIO* source, const LimitOptions& limits, uint32 outType)
{
	BMessage question;
	AddLimits(&question, limits);
	question.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
	translator_info again{};
	if (roster.Identify(info.translator, source, &question, &again, 0, nullptr, outType) != B_OK)
		return {};
	return IdentifyDetails::From(question);
}

// What identify was asked.
struct IdentifyOptions {
	bool json = false;
	uint32 outType = 0;  // --to; 0 is any
	std::vector<std::string> addOnSpecs;
	std::vector<std::string> files;
	LimitOptions limits;
};

// Reads the arguments and the limits of the environment. -1 to go on,
// else the exit code (0 after --help).
int ParseOptions(const Arguments& arguments, IdentifyOptions* options)
{
	std::vector<ParsedOption> parsed;
	std::string problem;
	const OptionParser parser(kOptions);
	if (!parser.Parse(arguments, &parsed, &options->files, &problem))
		return Usage(kUsage, problem);
	if (!ReadLimitEnvironment(&options->limits, &problem))
		return Usage(kUsage, problem);
	for (const ParsedOption& option : parsed) {
		if (TakeLimitOption(option.name, option.value, &options->limits, &problem)) {
			if (!problem.empty())
				return Usage(kUsage, problem);
			continue;
		}
		if (option.name == "help") {
			fputs(kUsage.c_str(), stdout);
			return 0;
		}
		if (option.name == "json") {
			options->json = true;
		} else if (option.name == "addon") {
			options->addOnSpecs.push_back(option.value);
		} else {
			std::optional<uint32> type = ParseTypeCode(option.value);
			if (!type)
				return Usage(kUsage, "not a type code: '" + option.value + "'");
			options->outType = *type;
		}
	}
	if (options->files.empty())
		return Usage(kUsage, "no file named");
	return -1;
}

// The line of a file an add-on identified, with the details it gave.
void PrintIdentified(const std::string& file, const translator_info& info, const std::string& stem,
	const IdentifyDetails& details, bool json)
{
	if (json) {
		JsonObject line;
		line.Add("file", file)
			.Add("status", 0)
			.Add("addon", stem)
			.Add("type", TypeCodeText(info.type))
			.Add("group", TypeCodeText(info.group))
			.AddFloat("quality", info.quality)
			.AddFloat("capability", info.capability)
			.Add("name", info.name)
			.Add("mime", info.MIME);
		details.AddTo(&line);
		printf("%s\n", line.Text().c_str());
	} else {
		printf("%s: %s ('%s', group '%s', %s) by %s, quality %s, capability %s%s\n", file.c_str(),
			info.name, TypeCodeText(info.type).c_str(), TypeCodeText(info.group).c_str(), info.MIME,
			stem.c_str(), JsonFloat(info.quality).c_str(), JsonFloat(info.capability).c_str(),
			details.Text().c_str());
	}
}

// One file asked of the add-ons and its line printed. 0, or 1 when it was
// not identified or could not be read (told).
int IdentifyFile(const BTranslatorRoster& roster, const std::string& file,
	const IdentifyOptions& options)
{
	std::string error;
	status_t openStatus = B_OK;
	std::unique_ptr<BPositionIO> source = OpenInput(file, options.limits, &error, &openStatus);
	if (!source) {
		// Every file named gets its JSON line; the reason goes to
		// standard error too.
		int exitCode = Fail(error);
		if (options.json)
			PrintRefusal(file, openStatus, options.json);
		return exitCode;
	}
	translator_info info;
	// The limits let an add-on refuse a file that claims too much.
	BMessage extension;
	AddLimits(&extension, options.limits);
	status_t status = roster.Identify(source.get(), &extension, &info, 0, nullptr, options.outType);
	// A stream not read on past --max-input was not refused by the
	// add-ons: it was not read.
	if (std::string problem = status != B_OK
			? InputReadProblem(source.get(), InputName(file), options.limits, &status)
			: std::string();
		!problem.empty()) {
		int exitCode = Fail(problem);
		if (options.json)
			PrintRefusal(file, status, options.json);
		return exitCode;
	}
	// A sandboxed add-on that was stopped is told in its words, as a
	// translation tells it.
	const char* stopped = nullptr;
	if (status == B_ADDON_STOPPED
		&& extension.FindString(B_TRANSLATOR_EXT_PROBLEM, &stopped) == B_OK) {
		int exitCode = Fail(InputName(file) + ": " + stopped + ": " + DescribeStatus(status));
		if (options.json)
			PrintRefusal(file, status, options.json);
		return exitCode;
	}
	if (status != B_OK) {
		PrintRefusal(file, status, options.json);
		return 1;
	}
	std::string stem = TranslatorStem(roster, info.translator);
	source->Seek(0, SEEK_SET);
	IdentifyDetails details
		= AskDetails(roster, info, source.get(), options.limits, options.outType);
	PrintIdentified(file, info, stem, details, options.json);
	return 0;
}

}  // namespace

int RunIdentify(const Arguments& arguments)
{
	IdentifyOptions options;
	if (int code = ParseOptions(arguments, &options); code >= 0)
		return code;
	BTranslatorRoster roster;
	std::string error;
	if (!LoadRoster(options.addOnSpecs, &roster, &error))
		return Fail(error);
	// One file after another on this thread: the worker is forked straight.
	ApplySandbox(options.limits, &roster, true);

	int exitCode = 0;
	for (const std::string& file : options.files) {
		if (int code = IdentifyFile(roster, file, options); code != 0)
			exitCode = code;
	}
	return exitCode;
}
