#include "Handler.h"

#include <cstdlib>
#include <cstring>

BHandler::BHandler(const char* name)
	// strdup rather than a string: a handler's construction never throws, so
	// a control that is handed a message object owns it from the start.
	:
	fName(name != nullptr ? strdup(name) : nullptr)
{
}

BHandler::~BHandler()
{
	free(fName);
}

void BHandler::MessageReceived(BMessage*)
{
}

const char* BHandler::Name() const
{
	return fName != nullptr ? fName : "";
}
