// transkit: loads translator add-ons as a host does and puts them in a
// user's hands from the command line.
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace {

const char kUsage[]
	= "usage: transkit list [--json]\n"
	  "       transkit identify [--addon A] [--to TYPE] [--json] FILE...\n"
	  "       transkit translate [--addon A] --to TYPE [--from TYPE] [--set KEY=VALUE]... IN OUT\n"
	  "       transkit animate [--delay N] [--loop N] [--set KEY=VALUE]... FRAME... OUT\n"
	  "       transkit panel ADDON [--set KEY=VALUE]... [--do ACTION]... [--png FILE] [--json]\n"
	  "Run 'transkit VERB --help' for a verb's options.\n";

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 2)
		return Usage(kUsage);
	std::string verb = argv[1];
	Arguments arguments(argv + 2, argv + argc);
	if (verb == "list")
		return RunList(arguments);
	if (verb == "identify")
		return RunIdentify(arguments);
	if (verb == "translate")
		return RunTranslate(arguments);
	if (verb == "animate")
		return RunAnimate(arguments);
	if (verb == "panel")
		return RunPanel(arguments);
	if (verb == "--help" || verb == "-h" || verb == "help") {
		fputs(kUsage, stdout);
		return 0;
	}
	return Usage(kUsage, "unknown verb '" + verb + "'");
}
