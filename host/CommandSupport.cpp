/*
 * Prints a verb's failures and usage errors to standard error and hands back the exit code, so
 * that a verb can end on one return statement.
 */
#include <cctype>
#include <cstdio>

#include "Commands.h"

int Fail(const std::string& message, int exitCode)
{
	fprintf(stderr, "transkit: %s\n", message.c_str());
	return exitCode;
}

int Usage(const char* usage, const std::string& problem)
{
	if (problem.empty()) {
		fputs(usage, stderr);
		return 2;
	}
	// The verb is the word after "usage: transkit " in the verb's usage text.
	std::string text = usage;
	std::string verb;
	const std::string lead = "usage: transkit ";
	if (text.compare(0, lead.size(), lead) == 0) {
		size_t end = text.find_first_of(" \n", lead.size());
		verb = text.substr(lead.size(), end == std::string::npos ? end : end - lead.size());
		// Usage text that goes on with an option or a placeholder, such as "[", names no verb, and
		// the hint becomes "see 'transkit --help'".
		if (!verb.empty() && !isalpha(static_cast<unsigned char>(verb[0])))
			verb.clear();
	}
	fprintf(stderr, "transkit: %s\nsee 'transkit %s--help'\n", problem.c_str(),
		verb.empty() ? "" : (verb + " ").c_str());
	return 2;
}

int Usage(const std::string& usage, const std::string& problem)
{
	return Usage(usage.c_str(), problem);
}
