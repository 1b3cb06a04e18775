/*
 * Opens the library once; a failed open is remembered, so each later call throws without trying
 * again.
 */
#include "LazyLibrary.h"

#include <dlfcn.h>

void* LazyLibrary::Entry(const char* name)
{
	std::call_once(fOpening,
		[this] { fHandle = dlopen(fFile, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE); });
	if (fHandle == nullptr)
		throw MissingLibrary(fFile);
	void* entry = dlsym(fHandle, name);
	if (entry == nullptr)
		throw MissingLibrary(fFile);
	return entry;
}
