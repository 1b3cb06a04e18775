// The options of a verb: "--name value", "--name=value", "-n value", "-nvalue",
// flags without a value ("--json", "-j"), and "--" to end the options.
// Options and operands may come in any order; "-" alone is an operand.
#ifndef OPTION_PARSER_H
#define OPTION_PARSER_H

#include <string>
#include <vector>

struct OptionDefinition {
	const char* name;  // "to" for --to
	char shortName;  // 't' for -t, or 0
	bool takesValue;
};

struct ParsedOption {
	std::string name;  // the long name, whichever form was used
	std::string value;  // "" for a flag
};

class OptionParser {
public:
	explicit OptionParser(std::vector<OptionDefinition> definitions);

	// Splits arguments into options (in the order given) and operands.
	// Returns false with a problem for the usage line: an unknown option, a
	// missing value, a value given to a flag.
	bool Parse(const std::vector<std::string>& arguments, std::vector<ParsedOption>* options,
		std::vector<std::string>* operands, std::string* problem) const;

private:
	const OptionDefinition* _FindLong(const std::string& name) const;
	const OptionDefinition* _FindShort(char name) const;

	std::vector<OptionDefinition> fDefinitions;
};

#endif
