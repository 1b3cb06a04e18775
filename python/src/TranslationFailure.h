// A failed translation as the C++ side tells it: the status, the file it is
// about and the words transkit prints after "transkit: ". Raised in Python as
// transkit.TranslationError.
#ifndef PYTHON_TRANSLATION_FAILURE_H
#define PYTHON_TRANSLATION_FAILURE_H

#include <exception>
#include <string>

#include "SupportDefs.h"

struct TranslationFailure : std::exception {
	TranslationFailure(status_t status, std::string filename, std::string message) :
		status(status),
		filename(std::move(filename)),
		message(std::move(message))
	{
	}
	const char* what() const noexcept override { return message.c_str(); }

	status_t status;
	std::string filename;
	std::string message;
};

#endif
