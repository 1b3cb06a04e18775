#include "OptionParser.h"

OptionParser::OptionParser(std::vector<OptionSpec> specs) :
	fSpecs(std::move(specs))
{
}

const OptionSpec* OptionParser::_FindLong(const std::string& name) const
{
	for (const OptionSpec& spec : fSpecs) {
		if (name == spec.name)
			return &spec;
	}
	return nullptr;
}

const OptionSpec* OptionParser::_FindShort(char name) const
{
	for (const OptionSpec& spec : fSpecs) {
		if (spec.shortName != 0 && spec.shortName == name)
			return &spec;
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
		const OptionSpec* spec;
		std::string shown;
		std::string value;
		bool hasValue = false;
		if (argument[1] == '-') {
			size_t equals = argument.find('=');
			std::string name
				= argument.substr(2, equals == std::string::npos ? equals : equals - 2);
			spec = _FindLong(name);
			shown = "--" + name;
			if (equals != std::string::npos) {
				value = argument.substr(equals + 1);
				hasValue = true;
			}
		} else {
			spec = _FindShort(argument[1]);
			shown = argument.substr(0, 2);
			if (argument.size() > 2) {
				if (spec != nullptr && !spec->takesValue) {
					*problem = "option " + shown + " takes no value (in '" + argument + "')";
					return false;
				}
				value = argument.substr(2);
				hasValue = true;
			}
		}
		if (spec == nullptr) {
			*problem = "unknown option '" + shown + "'";
			return false;
		}
		if (!spec->takesValue && hasValue) {
			*problem = "option --" + std::string(spec->name) + " takes no value";
			return false;
		}
		if (spec->takesValue && !hasValue) {
			if (i + 1 >= arguments.size()) {
				*problem = shown + " needs a value";
				return false;
			}
			value = arguments[++i];
		}
		options->push_back({spec->name, value});
	}
	return true;
}
