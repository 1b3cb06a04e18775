// The options of a verb, declared as a table: each option's long name, its
// short letter, the kind of value it takes (none, text, a path, a number of
// a given form and range) and its line of help. From the table come the
// parsing, the checks of every value and the words of every usage error.
//
// Spellings: "--name value", "--name=value", "-n value", "-nvalue",
// "-n=value" (the same as "-n value"), flags without a value ("--json"),
// and "--" to end the options. Options and operands may come in any order;
// "-" alone is an operand. An unknown option is refused with the nearest
// name of the table as a hint.
#ifndef OPTION_PARSER_H
#define OPTION_PARSER_H

#include <string>
#include <vector>

#include "NumberText.h"

enum class OptionValue {
	kNone,  // a flag
	kText,  // any text, "" too
	kPath,  // a file or directory name: not ""
	kNumber,  // a number of the option's form (NumberText.h)
};

struct OptionDefinition {
	const char* name;  // "to" for --to
	char shortName = 0;  // 't' for -t, or 0
	OptionValue value = OptionValue::kNone;
	// For kNumber: the kind and range of the number.
	NumberForm number = {};
	// For kNumber: a word taken in place of a number ("none" for --loop).
	const char* word = nullptr;
	// The option's lines in the verb's --help, "" for none.
	const char* help = "";
};

struct ParsedOption {
	std::string name;  // the long name, whichever form was used
	std::string value;  // "" for a flag
	int64 number = 0;  // a kNumber option's value (unless it is the word)
};

class OptionParser {
public:
	explicit OptionParser(std::vector<OptionDefinition> definitions);

	// Splits arguments into options (in the order given) and operands.
	// Returns false with a problem for the usage line: an unknown option, a
	// missing value, a value given to a flag, a value not of the option's
	// kind.
	bool Parse(const std::vector<std::string>& arguments, std::vector<ParsedOption>* options,
		std::vector<std::string>* operands, std::string* problem) const;

	// The help lines of the options, in the order of the table.
	std::string Help() const;

private:
	const OptionDefinition* _FindLong(const std::string& name) const;
	const OptionDefinition* _FindShort(char name) const;
	// The hint after "unknown option '...'": the nearest long option.
	std::string _Hint(const std::string& shown) const;
	// Checks the value against the definition's kind; fills number.
	bool _Check(const OptionDefinition& definition, const std::string& shown, ParsedOption* option,
		std::string* problem) const;

	std::vector<OptionDefinition> fDefinitions;
};

#endif
