#include <cstdio>

#include "Commands.h"
#include "Json.h"
#include "Roster.h"
#include "TypeCode.h"

namespace {

const char kUsage[] = "usage: transkit list [--addon A]... [--json]\n"
	"Lists the loaded add-ons with their names, versions and format tables.\n"
	ADDON_OPTION_HELP;

std::string FormatsJson(const std::vector<const translation_format*>& rows)
{
	std::string out = "[";
	for (size_t i = 0; i < rows.size(); i++) {
		const translation_format& row = *rows[i];
		if (i > 0)
			out += ",";
		out += "{\"type\":" + JsonString(TypeCodeText(row.type))
			+ ",\"group\":" + JsonString(TypeCodeText(row.group))
			+ ",\"quality\":" + JsonFloat(row.quality)
			+ ",\"capability\":" + JsonFloat(row.capability)
			+ ",\"mime\":" + JsonString(row.MIME) + ",\"name\":" + JsonString(row.name) + "}";
	}
	return out + "]";
}

void PrintFormats(const char* title, const std::vector<const translation_format*>& rows)
{
	printf("  %s:\n", title);
	for (const translation_format* row : rows) {
		printf("    '%s' group '%s'  quality %s  capability %s  %-28s %s\n",
			TypeCodeText(row->type).c_str(), TypeCodeText(row->group).c_str(),
			JsonFloat(row->quality).c_str(), JsonFloat(row->capability).c_str(), row->MIME,
			row->name);
	}
}

}  // namespace

int RunList(const Arguments& arguments)
{
	bool json = false;
	std::vector<std::string> addOnSpecs;
	for (size_t i = 0; i < arguments.size(); i++) {
		const std::string& argument = arguments[i];
		if (argument == "--json")
			json = true;
		else if (argument == "--addon" && i + 1 < arguments.size())
			addOnSpecs.push_back(arguments[++i]);
		else if (argument == "--help" || argument == "-h") {
			fputs(kUsage, stdout);
			return 0;
		} else
			return Usage(kUsage, "unexpected argument '" + argument + "'");
	}

	Roster roster;
	std::string error;
	if (!roster.Load(addOnSpecs, &error))
		return Fail(error);

	for (const auto& addOn : roster.AddOns()) {
		if (json) {
			printf("{\"addon\":%s,\"path\":%s,\"name\":%s,\"info\":%s,\"version\":%d,"
				   "\"inputFormats\":%s,\"outputFormats\":%s}\n",
				JsonString(addOn->Stem()).c_str(), JsonString(addOn->Path()).c_str(),
				JsonString(addOn->Name()).c_str(), JsonString(addOn->Info()).c_str(),
				int(addOn->Version()), FormatsJson(addOn->InputFormats()).c_str(),
				FormatsJson(addOn->OutputFormats()).c_str());
		} else {
			printf("%s: %s, version %d\n  %s\n  (%s)\n", addOn->Stem().c_str(), addOn->Name(),
				int(addOn->Version()), addOn->Info(), addOn->Path().c_str());
			PrintFormats("input formats", addOn->InputFormats());
			PrintFormats("output formats", addOn->OutputFormats());
		}
	}
	return 0;
}
