// BTranslatorRoster: a set of loaded translator add-ons, and the choice of
// one (or two, through the bitmap stream) for a stream and a wanted type.
//
// One roster may be used from many threads at once: loading takes the
// roster's lock exclusively, every other call takes it shared, and the
// add-ons stay loaded until the roster is destroyed, so the names and format
// tables it hands out stay valid as long as the roster lives.
#ifndef _TRANSLATOR_ROSTER_H
#define _TRANSLATOR_ROSTER_H

#include <memory>
#include <string>
#include <vector>

#include "DataIO.h"
#include "Message.h"
#include "Rect.h"
#include "TranslatorFormats.h"

class BView;

typedef int32 translator_id;

// Which add-ons a translation went through (see Translate with a route).
struct translation_route {
	translator_id reader = 0;  // the add-on that read the source (the only one
		// when the translation took one step)
	translator_id writer = 0;  // the add-on that wrote the wanted type from the
		// intermediate stream; 0 for one step
	uint32 sourceType = 0;  // the type the reader took the source to be
	uint32 through = 0;  // the intermediate type (B_TRANSLATOR_BITMAP), 0 for one step
	bool reencoded = false;  // the source was already of the wanted type
	// Why the intermediate stream could not go to its temporary file in
	// SpoolDirectory() (SpoolIO.h); B_OK when it did or stayed in memory.
	status_t spoolStatus = B_OK;
};

// Flags of Translate with a route.
enum : uint32 {
	// When the source is already of the wanted type, decode it and encode it
	// again through the bitmap stream instead of the add-on's copy.
	B_TRANSLATE_REENCODE = 0x1,
};

// What loading found besides its status: the failure's message, the
// add-ons that were passed over with a warning, and the paths of those
// passed over because their file was loaded already.
struct translator_load_report {
	std::string error;
	std::vector<std::string> warnings;
	std::vector<std::string> alreadyLoaded;
};

// The limits of a sandboxed add-on's worker process (see SetSandboxed); 0 is
// none. cpuSeconds is the CPU time of one call to an add-on.
struct sandbox_limits {
	int64 memoryBytes = int64(4) << 30;  // its address space
	int64 cpuSeconds = 30;
	// The most it may write into either of its memory files: the
	// destination, and the bitmap between a reader and a writer.
	int64 outputBytes = 0;
	// The caller makes one call at a time, from one thread (a single
	// translation): its worker is forked straight from this process while
	// it has one thread, with no fork server between, and dies with it.
	bool oneAtATime = false;
};

class BTranslatorRoster {
public:
	// An empty roster.
	BTranslatorRoster();
	~BTranslatorRoster();
	BTranslatorRoster(const BTranslatorRoster&) = delete;
	BTranslatorRoster& operator=(const BTranslatorRoster&) = delete;

	// The process-wide roster, made on first use: the add-ons of
	// TRANSKIT_ADDONS, else those of DefaultDirectory(). Warnings go to
	// standard error. Never destroyed.
	static BTranslatorRoster* Default();

	// Loads the add-ons at path: a file, a directory of .so files, or a
	// colon-separated list of them; NULL means where Default() looks.
	//
	// A file already loaded (the same device and inode, whether reached by
	// the same path, another spelling of it, a symbolic or a hard link, or
	// named twice in one list) is one add-on: it is not loaded again and
	// keeps its id and place. A call that loads some new add-ons and meets
	// some known ones loads the new ones and returns B_OK. A call whose
	// add-ons were all loaded already adds nothing and returns
	// B_NOT_ALLOWED: an existing status that says the request was declined
	// though nothing is wrong, so that a caller can tell "nothing was
	// added" from a success without counting add-ons. The roster stays as
	// it was, and a caller may take it as harmless (transkit does). A path
	// holding no add-on files at all still returns B_OK, as before.
	status_t AddTranslators(const char* path = NULL);
	// The same, with the failure's message, the warnings and the paths
	// already loaded in report; the form above prints the first two on
	// standard error (nothing for add-ons already loaded).
	status_t AddTranslators(const char* path, translator_load_report* report);
	// Loads one add-on given by a path (holding a '/') or by a name: the
	// file stem or the published name, looked up in TRANSKIT_ADDONS, then in
	// DefaultDirectory(). One already loaded: B_NOT_ALLOWED, as above.
	status_t AddTranslatorNamed(const char* nameOrPath, translator_load_report* report);

	// The ids of all loaded add-ons in load order; *outList is allocated
	// with new[] and belongs to the caller.
	status_t GetAllTranslators(translator_id** outList, int32* outCount) const;
	int32 CountTranslators() const;
	status_t GetTranslatorInfo(translator_id id, const char** outName, const char** outInfo,
		int32* outVersion) const;
	// The add-on's file and its stem (the file name without directory and
	// extension, "Wicket").
	status_t GetTranslatorFile(translator_id id, const char** outPath, const char** outStem) const;
	// A format table without its terminating all-zero row.
	status_t GetInputFormats(translator_id id, const translation_format** outFormats,
		int32* outCount) const;
	status_t GetOutputFormats(translator_id id, const translation_format** outFormats,
		int32* outCount) const;

	// Asks every add-on about source (seeked back to where it was before
	// each) and fills outInfo, translator included, from the one with the
	// best quality x capability; the first loaded wins a tie. When none
	// accepts, returns the most telling refusal: a stream error over
	// B_ILLEGAL_DATA over B_NO_TRANSLATOR. The hints are handed to the
	// add-ons as their format hint. Each add-on is asked with its own copy
	// of ioExtension; ioExtension then holds what the chosen one added (the
	// details it was asked for, say), or with none chosen what the add-on
	// of the refusal returned added, never the answers of several.
	status_t Identify(BPositionIO* source, BMessage* ioExtension, translator_info* outInfo,
		uint32 hintType = 0, const char* hintMIME = NULL, uint32 wantType = 0) const;
	// The same of the one add-on id alone: its answer or its refusal
	// (B_NO_TRANSLATOR for an id the roster does not hold), source seeked
	// back to where it was.
	status_t Identify(translator_id id, BPositionIO* source, BMessage* ioExtension,
		translator_info* outInfo, uint32 hintType = 0, const char* hintMIME = NULL,
		uint32 wantType = 0) const;
	// All that accept source, best first; *outInfo is allocated with new[]
	// and belongs to the caller.
	status_t GetTranslators(BPositionIO* source, BMessage* ioExtension, translator_info** outInfo,
		int32* outCount, uint32 hintType = 0, const char* hintMIME = NULL,
		uint32 wantType = 0) const;

	// Without identification: the add-on that lists inType among its input
	// formats and outType among its input or output formats, best quality x
	// capability of the inType row. Fills outInfo's type and translator.
	status_t FindTranslator(uint32 inType, uint32 outType, translator_info* outInfo) const;

	// Translates source into wantOutType on destination. With a null info
	// the source is identified first. See the routed form for the choice.
	status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
		BPositionIO* destination, uint32 wantOutType, uint32 hintType = 0,
		const char* hintMIME = NULL) const;
	// The same through the add-on id alone (it identifies the source first).
	status_t Translate(translator_id id, BPositionIO* source, BMessage* ioExtension,
		BPositionIO* destination, uint32 wantOutType) const;
	// Translate that says which add-ons it used. One add-on does the whole
	// when one that accepts the source writes wantOutType (or the source is
	// of that type); else the best reader turns the source into a bitmap
	// stream in memory and the best writer turns that into wantOutType, both
	// given ioExtension. info, when given, names the reader and the source's
	// type; its translator 0 lets the roster choose by the format tables.
	status_t TranslateRouted(BPositionIO* source, const translator_info* info,
		BMessage* ioExtension, BPositionIO* destination, uint32 wantOutType, uint32 flags,
		translation_route* outRoute) const;

	// Sandboxed, Identify, Translate and GetConfigurationMessage run the
	// add-ons in worker processes (transkit-worker, beside the library) that
	// load them, set the limits, forbid every system call decoding does not
	// need (opening files, sockets, new processes, signals to others) and
	// then serve calls; a source file is read where it lies, any other
	// source crosses in a memory file; an empty regular file open for
	// writing (a BFile, or a BDirectOutput's, DirectOutput.h) is written by
	// the worker itself, any other destination gets what the add-on wrote
	// into a memory file when it returns. A worker is kept for the next call and used by one thread at
	// a time, so a run pays one start per thread. A worker that is stopped
	// (a forbidden call, a crash, its CPU or memory limit) fails that call
	// with B_ADDON_STOPPED, the words in the settings message as
	// B_TRANSLATOR_EXT_PROBLEM, nothing written to the destination; the next
	// call starts a fresh one. Settings panels (MakeConfigurationView) stay
	// in this process. Off by default.
	void SetSandboxed(bool sandboxed, const sandbox_limits& limits = sandbox_limits());
	bool IsSandboxed() const;

	status_t MakeConfigurationView(translator_id id, BMessage* ioExtension, BView** outView,
		BRect* outExtent) const;
	status_t GetConfigurationMessage(translator_id id, BMessage* ioExtension) const;

	// Where add-ons come from when nothing names them: add-ons/ beside the
	// library's directory (the build tree), else transkit/add-ons in the
	// library's directory (an install).
	static std::string DefaultDirectory();

private:
	struct Data;
	std::unique_ptr<Data> fData;
};

#endif
