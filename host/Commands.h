// The verbs of transkit. Each takes the arguments after the verb and returns
// the exit code: 0 success, 1 failure, 2 usage error.
#ifndef COMMANDS_H
#define COMMANDS_H

#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

// The --addon option as every verb's help explains it.
#define ADDON_OPTION_HELP \
	"  --addon A      an add-on file or a directory of them, or the file stem or\n" \
	"                 published name of an add-on found where add-ons come from\n" \
	"                 (repeatable); without it, the files and directories in\n" \
	"                 TRANSKIT_ADDONS (colon-separated), else the built-in add-ons\n"

// --addon as every verb's option table declares it.
#define ADDON_OPTION \
	{ \
		.name = "addon", .shortName = 'a', .value = OptionValue::kText, .help = ADDON_OPTION_HELP \
	}

int RunList(const Arguments& arguments);
int RunIdentify(const Arguments& arguments);
int RunTranslate(const Arguments& arguments);
int RunPanel(const Arguments& arguments);
int RunAnimate(const Arguments& arguments);
int RunPrefs(const Arguments& arguments);
int RunConvert(const Arguments& arguments);
// Not in the usage text: writes the settings lines of the completion and
// the manual page (SettingsDoc.h).
int RunSettingsDoc(const Arguments& arguments);

// Prints a verb's --help: its usage text, then the settings of the add-ons
// named by addOnSpecs (as --addon takes them; none: the default ones) with
// their values and defaults. Returns 0.
int PrintHelp(const char* usage, const std::vector<std::string>& addOnSpecs);
int PrintHelp(const std::string& usage, const std::vector<std::string>& addOnSpecs);

// Prints "transkit: message" to standard error and returns the exit code.
int Fail(const std::string& message, int exitCode = 1);
// A usage error: prints "transkit: problem" and "see 'transkit VERB --help'"
// (the verb taken from the usage text) on standard error and returns 2.
// Without a problem the usage text itself is printed.
int Usage(const char* usage, const std::string& problem = "");
int Usage(const std::string& usage, const std::string& problem = "");

#endif
