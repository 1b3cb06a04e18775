// A format library an add-on opens the first time it calls into it.
//
// A translation asks every add-on whether the data is its own, so each
// add-on is loaded at start; one whose format library (libpng, libjpeg,
// libwebp) were linked in would have the loader map and relocate it for
// every translation, of a GIF too. The add-on module instead defines each
// function of the library it calls under the library's own name
// (LAZY_LIBRARY_ENTRY, in the module's *LibraryEntries.cpp, never in the
// core that tests and fuzzers link with the real library): the first call
// opens the library by its soname and every later one goes straight to the
// function found there. The add-on's own data tests (the PNG signature, the
// JPEG start marker) run before any such call, so data of another format
// never opens the library.
//
// A library that cannot be opened (or lacks a function) throws
// MissingLibrary out of the call that needed it; the add-on's entry point
// answers B_ENTRY_NOT_FOUND and, when asked, names the library (see
// EntryPoints.cpp). A process that must have every library before it may no
// longer open files (the sandbox's worker) opens them first by the same
// names, and the add-on's dlopen then finds them loaded. Once opened, a
// library stays for the life of the process (as Wicket's libimagequant),
// so that no thread still in it at exit or at an unload loses its code.
#ifndef LAZY_LIBRARY_H
#define LAZY_LIBRARY_H

#include <exception>
#include <mutex>

class MissingLibrary : public std::exception {
public:
	explicit MissingLibrary(const char* file) :
		fFile(file)
	{
	}
	// The soname of the library that could not be opened.
	const char* File() const { return fFile; }
	const char* what() const noexcept override { return fFile; }

private:
	const char* fFile;
};

class LazyLibrary {
public:
	// file is the library's soname ("libpng16.so.16"), a literal.
	explicit LazyLibrary(const char* file) :
		fFile(file)
	{
	}
	LazyLibrary(const LazyLibrary&) = delete;
	LazyLibrary& operator=(const LazyLibrary&) = delete;

	// The address of the library's function, the library opened on the
	// first call (thread-safe); throws MissingLibrary when either cannot be
	// found.
	void* Entry(const char* name);

private:
	const char* fFile;
	std::once_flag fOpening;
	void* fHandle = nullptr;
};

// Defines the library function name with its parameters (types and names)
// and the arguments they pass on, as one that calls the library's own. The
// entry is looked up once; a failed lookup throws and is tried again by the
// next call.
#define LAZY_LIBRARY_ENTRY(library, returns, name, parameters, arguments) \
	extern "C" returns name parameters \
	{ \
		static const auto entry = reinterpret_cast<decltype(&name)>((library).Entry(#name)); \
		return entry arguments; \
	}

// The same for a function that never returns (png_error, png_longjmp).
#define LAZY_LIBRARY_ENTRY_NORETURN(library, name, parameters, arguments) \
	extern "C" void name parameters \
	{ \
		static const auto entry = reinterpret_cast<decltype(&name)>((library).Entry(#name)); \
		entry arguments; \
		__builtin_unreachable(); \
	}

#endif
