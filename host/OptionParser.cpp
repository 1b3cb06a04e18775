/*
 * Sorts a verb's arguments into options and operands by a table of definitions, and words the
 * error when one does not fit. Parse goes through them once: it finds the definition by long name
 * or letter, settles where the value comes from, and has it checked before the option is added. It
 * stops at the first problem, leaving in the output lists what was gathered until then. Hints and
 * help come from the same table.
 */
#include "OptionParser.h"

#include "NearestName.h"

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

std::string OptionParser::_Hint(const std::string& shown) const
{
	std::vector<std::string> names;
	for (const OptionDefinition& definition : fDefinitions)
		names.push_back(definition.name);
	// What is shown is either "--" and a name or a dash and one letter, so shown[1] below exists.
	if (shown.compare(0, 2, "--") == 0)
		return DidYouMean(shown.substr(2), names, "--");
	// An unknown letter: the one long option that begins with it, as
	// "-j" in a verb whose --json has no short form.
	std::string only;
	for (const std::string& name : names) {
		if (name[0] == shown[1]) {
			// A second name with this letter makes the guess ambiguous, so no hint is given.
			if (!only.empty())
				return "";
			only = name;
		}
	}
	return only.empty() ? "" : " (did you mean --" + only + "?)";
}

bool OptionParser::_Check(const OptionDefinition& definition, const std::string& shown,
	ParsedOption* option, std::string* problem) const
{
	switch (definition.value) {
		case OptionValue::kNone:
		case OptionValue::kText: return true;
		case OptionValue::kPath:
			if (!option->value.empty())
				return true;
			*problem = shown + " needs a name, not ''";
			return false;
		case OptionValue::kNumber:
			// The word is tried before the number and leaves number at 0, so only the value tells
			// it from a real 0.
			if (definition.word != nullptr && option->value == definition.word)
				return true;
			if (ReadNumber(option->value, definition.number, &option->number))
				return true;
			*problem
				= NotANumber("--" + std::string(definition.name), option->value, definition.number);
			if (definition.word != nullptr)
				*problem += " or " + std::string(definition.word);
			return false;
	}
	return true;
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
		// A lone "-" and an empty argument are operands; another operand that starts with a dash
		// has to come after "--".
		if (argument.size() < 2 || argument[0] != '-') {
			operands->push_back(argument);
			continue;
		}
		const OptionDefinition* definition;
		std::string shown;
		std::string value;
		bool hasValue = false;
		if (argument[1] == '-') {
			// The first equals sign splits: "--to=a=b" is the name "to" with the value "a=b".
			// "--to=" has an empty value, which hasValue keeps apart from a missing one.
			size_t equals = argument.find('=');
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
			if (argument.size() > 2) {
				// Letters of flags cannot be run together: "-ab" is refused when -a is a flag.
				if (definition != nullptr && definition->value == OptionValue::kNone) {
					*problem = "option " + shown + " takes no value (in '" + argument + "')";
					return false;
				}
				// "-t=gif" is "-t gif", as "--to=gif" is "--to gif".
				value = argument.substr(argument[2] == '=' ? 3 : 2);
				hasValue = true;
			}
		}
		if (definition == nullptr) {
			*problem = "unknown option '" + shown + "'" + _Hint(shown);
			return false;
		}
		const bool takesValue = definition->value != OptionValue::kNone;
		if (!takesValue && hasValue) {
			*problem = "option --" + std::string(definition->name) + " takes no value";
			return false;
		}
		if (takesValue && !hasValue) {
			if (i + 1 >= arguments.size()) {
				*problem = shown + " needs a value";
				return false;
			}
			// The next argument is the value whatever it looks like, even "--" or "--json"; moving
			// i on keeps it from being parsed again.
			value = arguments[++i];
		}
		ParsedOption option{definition->name, value};
		if (!_Check(*definition, shown, &option, problem))
			return false;
		options->push_back(option);
	}
	return true;
}

std::string OptionParser::Help() const
{
	std::string text;
	// Nothing is put between the texts, so each help text must carry its own line ends.
	for (const OptionDefinition& definition : fDefinitions)
		text += definition.help;
	return text;
}
