#include <cstdio>

#include "Commands.h"

int Fail(const std::string& message, int exitCode)
{
	fprintf(stderr, "transkit: %s\n", message.c_str());
	return exitCode;
}

int Usage(const char* usage, const std::string& problem)
{
	if (!problem.empty())
		fprintf(stderr, "transkit: %s\n", problem.c_str());
	fputs(usage, stderr);
	return 2;
}
