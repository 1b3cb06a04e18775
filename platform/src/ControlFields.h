// How the controls keep the texts they are given (none reads as empty) and
// name their message in a description.
#ifndef _CONTROL_FIELDS_H
#define _CONTROL_FIELDS_H

#include "Invoker.h"
#include "ViewDescription.h"

namespace BPrivate {

inline const char* OrEmpty(const char* text)
{
	return text != nullptr ? text : "";
}

inline BViewDescription::Value MessageCode(const BInvoker& invoker)
{
	return invoker.Message() != nullptr ? BViewDescription::Value::Code(invoker.Command())
										: BViewDescription::Value::Null();
}

}  // namespace BPrivate

#endif  // _CONTROL_FIELDS_H
