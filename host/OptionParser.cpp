/*
 * Splits arguments into options and operands in one pass from left to right, looking each option
 * up by its long name or its letter. Both forms are stored under the long name. Parse appends to
 * the caller's vectors and stops at the first problem, leaving in them what it had gathered.
 */
#include "OptionParser.h"

OptionParser::OptionParser(std::vector<OptionDefinition> definitions) :
	fDefinitions(std::move(definitions))
{
}

const OptionDefinition* OptionParser::_FindLong(const std::string& name) const
{
	for (const OptionDefinition& definition : fDefinitions) {
		if (name == definition.name)
			return &definition;
	}
	return nullptr;
}

const OptionDefinition* OptionParser::_FindShort(char name) const
{
	for (const OptionDefinition& definition : fDefinitions) {
		if (definition.shortName != 0 && definition.shortName == name)
			return &definition;
	}
	return nullptr;
}

bool OptionParser::Parse(const std::vector<std::string>& arguments,
	std::vector<ParsedOption>* options, std::vector<std::string>* operands,
	std::string* problem) const
{
	for (size_t i = 0; i < arguments.size(); i++) {
		const std::string& argument = arguments[i];
		if (argument == "--") {
			operands->insert(operands->end(), arguments.begin() + long(i) + 1, arguments.end());
			return true;
		}
		if (argument.size() < 2 || argument[0] != '-') {
			operands->push_back(argument);
			continue;
		}
		const OptionDefinition* definition;
		std::string shown;
		std::string value;
		bool hasValue = false;
		if (argument[1] == '-') {
			size_t equals = argument.find('=');
			// Without '=' the count is npos and substr runs to the end; for "--to=gif" equals is
			// 4, so the name is 2 characters long.
			std::string name
				= argument.substr(2, equals == std::string::npos ? equals : equals - 2);
			definition = _FindLong(name);
			shown = "--" + name;
			if (equals != std::string::npos) {
				value = argument.substr(equals + 1);
				hasValue = true;
			}
		} else {
			definition = _FindShort(argument[1]);
			shown = argument.substr(0, 2);
			// Letters do not bundle: "-jh" fails when -j is a flag.
			if (argument.size() > 2) {
				if (definition != nullptr && !definition->takesValue) {
					*problem = "option " + shown + " takes no value (in '" + argument + "')";
					return false;
				}
				value = argument.substr(2);
				hasValue = true;
			}
		}
		if (definition == nullptr) {
			*problem = "unknown option '" + shown + "'";
			return false;
		}
		if (!definition->takesValue && hasValue) {
			*problem = "option --" + std::string(definition->name) + " takes no value";
			return false;
		}
		if (definition->takesValue && !hasValue) {
			if (i + 1 >= arguments.size()) {
				*problem = shown + " needs a value";
				return false;
			}
			// The next argument is taken whatever it looks like, even "--" or another option; the
			// increment keeps the loop from reading it again.
			value = arguments[++i];
		}
		options->push_back({definition->name, value});
	}
	return true;
}
