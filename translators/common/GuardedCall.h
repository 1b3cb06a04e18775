// Nothing thrown inside an add-on leaves through an exported function:
// running out of memory answers B_NO_MEMORY, a format library that cannot
// be opened (LazyLibrary.h) B_ENTRY_NOT_FOUND, anything else B_ERROR.
#ifndef GUARDED_CALL_H
#define GUARDED_CALL_H

#include <new>

#include "Errors.h"
#include "LazyLibrary.h"
#include "SupportDefs.h"

template<typename Body>
status_t GuardedCall(Body&& body)
{
	try {
		return body();
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	} catch (const MissingLibrary&) {
		return B_ENTRY_NOT_FOUND;
	} catch (...) {
		return B_ERROR;
	}
}

#endif
