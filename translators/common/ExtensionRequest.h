// Whether the host asked for one of the optional conversations of
// TranslatorExtensions.h: the request field is the bool true.
#ifndef EXTENSION_REQUEST_H
#define EXTENSION_REQUEST_H

#include "Message.h"

inline bool IsExtensionRequested(const BMessage* message, const char* requestField)
{
	bool requested = false;
	return message != nullptr && message->FindBool(requestField, &requested) == B_OK && requested;
}

#endif
