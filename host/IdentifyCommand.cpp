#include <cstdio>

#include "Commands.h"
#include "HostStreams.h"
#include "Json.h"
#include "LimitOptions.h"
#include "OptionParser.h"
#include "RosterOptions.h"
#include "StatusName.h"
#include "TypeCode.h"

namespace {

// The line of a file that no add-on took, or that could not be opened.
void PrintRefusal(const std::string& file, status_t status, bool json)
{
	if (json) {
		const char* name = StatusName(status);
		printf("{\"file\":%s,\"status\":%d,\"status_name\":%s}\n", JsonString(file).c_str(),
			int(status), name != nullptr ? JsonString(name).c_str() : "null");
	} else {
		printf("%s: not identified: %s\n", file.c_str(), DescribeStatus(status).c_str());
	}
}

const char kUsage[] = "usage: transkit identify [--addon A]... [--to TYPE] [--json] FILE...\n"
	"Asks every add-on about each file and names the best one's reading.\n"
	"TYPE is a four-character code or bits, gif, xpm, kmed; 0 (the default) means any.\n"
	ADDON_OPTION_HELP
	LIMIT_OPTION_HELP;

}  // namespace

int RunIdentify(const Arguments& arguments)
{
	bool json = false;
	uint32 outType = 0;
	std::vector<std::string> addOnSpecs;
	std::vector<std::string> files;
	std::vector<ParsedOption> parsed;
	std::string problem;
	const OptionParser parser({{"help", 'h', false}, {"json", 'j', false},
		{"addon", 'a', true}, {"to", 't', true}, LIMIT_OPTION_SPECS});
	if (!parser.Parse(arguments, &parsed, &files, &problem))
		return Usage(kUsage, problem);
	LimitOptions limits;
	if (!ReadLimitEnvironment(&limits, &problem))
		return Usage(kUsage, problem);
	for (const ParsedOption& option : parsed) {
		if (TakeLimitOption(option.name, option.value, &limits, &problem)) {
			if (!problem.empty())
				return Usage(kUsage, problem);
			continue;
		}
		if (option.name == "help") {
			fputs(kUsage, stdout);
			return 0;
		}
		if (option.name == "json") {
			json = true;
		} else if (option.name == "addon") {
			addOnSpecs.push_back(option.value);
		} else {
			std::optional<uint32> type = ParseTypeCode(option.value);
			if (!type)
				return Usage(kUsage, "not a type code: '" + option.value + "'");
			outType = *type;
		}
	}
	if (files.empty())
		return Usage(kUsage, "no file named");

	BTranslatorRoster roster;
	std::string error;
	if (!LoadRoster(addOnSpecs, &roster, &error))
		return Fail(error);

	int exitCode = 0;
	for (const std::string& file : files) {
		status_t openStatus = B_OK;
		std::unique_ptr<BPositionIO> source = OpenInput(file, &error, &openStatus);
		if (!source) {
			// Every file named gets its JSON line; the reason goes to
			// standard error too.
			exitCode = Fail(error);
			if (json)
				PrintRefusal(file, openStatus, json);
			continue;
		}
		translator_info info;
		// The limits let an add-on refuse a file that claims too much.
		BMessage extension;
		AddLimits(&extension, limits);
		status_t status = roster.Identify(source.get(), &extension, &info, 0, nullptr, outType);
		if (status != B_OK) {
			exitCode = 1;
			PrintRefusal(file, status, json);
			continue;
		}
		std::string stem = TranslatorStem(roster, info.translator);
		if (json) {
			printf("{\"file\":%s,\"status\":0,\"addon\":%s,\"type\":%s,\"group\":%s,"
				   "\"quality\":%s,\"capability\":%s,\"name\":%s,\"mime\":%s}\n",
				JsonString(file).c_str(), JsonString(stem).c_str(),
				JsonString(TypeCodeText(info.type)).c_str(),
				JsonString(TypeCodeText(info.group)).c_str(), JsonFloat(info.quality).c_str(),
				JsonFloat(info.capability).c_str(), JsonString(info.name).c_str(),
				JsonString(info.MIME).c_str());
		} else {
			printf("%s: %s ('%s', group '%s', %s) by %s, quality %s, capability %s\n",
				file.c_str(), info.name, TypeCodeText(info.type).c_str(),
				TypeCodeText(info.group).c_str(), info.MIME, stem.c_str(),
				JsonFloat(info.quality).c_str(), JsonFloat(info.capability).c_str());
		}
	}
	return exitCode;
}
