/*
 * Implements the list verb: parses the options, loads the add-ons into a roster and prints each
 * one with its input and output format tables. The roster's answers are gathered once per add-on
 * and then go to one of two writers, JSON lines or indented text. FormatsJson and PrintFormats are
 * the two forms of the same table, so a column added to one is likely wanted in the other.
 */
#include <cstdio>
#include <memory>

#include "Commands.h"
#include "Json.h"
#include "OptionParser.h"
#include "RosterOptions.h"
#include "TypeCode.h"

namespace {

// -j is --jobs wherever it is taken (convert): --json has no short form.
const std::vector<OptionDefinition> kOptions = {
	ADDON_OPTION,
	{.name = "json", .help = "  --json         one JSON object per add-on\n"},
	{.name = "help", .shortName = 'h'},
};

// Built from kOptions, which must stay above it: objects at this level of one source file are
// initialised in the order they are defined.
const std::string kUsage
	= "usage: transkit list [--addon A]... [--json]\n"
	  "Lists the loaded add-ons with their names, versions and format tables.\n"
	+ OptionParser(kOptions).Help() + "Short forms: -a (--addon), -h (--help).\n";

// A format table as the roster hands it out.
struct FormatRows {
	const translation_format* rows = nullptr;
	int32 count = 0;
};

// Gives a complete array, "[]" for a table without rows. Callers must add it with AddRaw, as Add
// would quote it as a string.
std::string FormatsJson(const FormatRows& table)
{
	std::string out = "[";
	for (int32 i = 0; i < table.count; i++) {
		const translation_format& row = table.rows[i];
		if (i > 0)
			out += ",";
		JsonObject object;
		object.Add("type", TypeCodeText(row.type))
			.Add("group", TypeCodeText(row.group))
			.AddFloat("quality", row.quality)
			.AddFloat("capability", row.capability)
			.Add("mime", row.MIME)
			.Add("name", row.name);
		out += object.Text();
	}
	return out + "]";
}

// Quality and capability go through JsonFloat, so both outputs show the same digits. The MIME
// column is padded to 28 characters to line up the names; a longer type is printed whole and
// pushes its name to the right.
void PrintFormats(const char* title, const FormatRows& table)
{
	printf("  %s:\n", title);
	for (int32 i = 0; i < table.count; i++) {
		const translation_format* row = &table.rows[i];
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
	std::vector<ParsedOption> parsed;
	std::vector<std::string> operands;
	std::string problem;
	const OptionParser parser(kOptions);
	if (!parser.Parse(arguments, &parsed, &operands, &problem))
		return Usage(kUsage, problem);
	if (!operands.empty())
		return Usage(kUsage, "unexpected argument '" + operands.front() + "'");
	// Whatever is neither help nor json is taken as an add-on, so a new entry in kOptions needs
	// its own branch here. Help is reached only after parsing and the operand check, so a wrong
	// command line is reported even when it also asks for help.
	for (const ParsedOption& option : parsed) {
		if (option.name == "help") {
			fputs(kUsage.c_str(), stdout);
			return 0;
		}
		if (option.name == "json")
			json = true;
		else
			addOnSpecs.push_back(option.value);
	}

	BTranslatorRoster roster;
	std::string error;
	if (!LoadRoster(addOnSpecs, &roster, &error))
		return Fail(error);

	translator_id* ids = nullptr;
	int32 count = 0;
	if (status_t status = roster.GetAllTranslators(&ids, &count); status != B_OK)
		return Fail("cannot list the add-ons");
	// The array of ids is the caller's to free; owning it here covers every way out of the loop
	// below.
	std::unique_ptr<translator_id[]> owned(ids);
	for (int32 i = 0; i < count; i++) {
		const char* name = nullptr;
		const char* info = nullptr;
		int32 version = 0;
		const char* path = nullptr;
		const char* stem = nullptr;
		FormatRows inputs;
		FormatRows outputs;
		roster.GetTranslatorInfo(ids[i], &name, &info, &version);
		roster.GetTranslatorFile(ids[i], &path, &stem);
		roster.GetInputFormats(ids[i], &inputs.rows, &inputs.count);
		roster.GetOutputFormats(ids[i], &outputs.rows, &outputs.count);
		if (json) {
			JsonObject line;
			// The text fields are C strings, so one left null comes out as JSON null.
			line.Add("addon", stem)
				.Add("path", path)
				.Add("name", name)
				.Add("info", info)
				.Add("version", int(version))
				.AddRaw("inputFormats", FormatsJson(inputs))
				.AddRaw("outputFormats", FormatsJson(outputs));
			printf("%s\n", line.Text().c_str());
		} else {
			// The cast gives %d the plain int it expects, whatever type int32 stands for.
			printf("%s: %s, version %d\n  %s\n  (%s)\n", stem, name, int(version), info, path);
			PrintFormats("input formats", inputs);
			PrintFormats("output formats", outputs);
		}
	}
	return 0;
}
