// BTranslationUtils: files to bitmap streams and back in one call, through a
// roster.
#ifndef _TRANSLATION_UTILS_H
#define _TRANSLATION_UTILS_H

#include "DataIO.h"
#include "Message.h"
#include "TranslatorRoster.h"

class BTranslationUtils {
public:
	// Reads the file at path, of any type the roster identifies, into a
	// bitmap stream ('bits': header and pixels) in outBits, which is emptied
	// first. A null roster means BTranslatorRoster::Default().
	static status_t GetBitmapStream(const char* path, BMallocIO* outBits,
		BTranslatorRoster* roster = NULL, BMessage* ioExtension = NULL);

	// Writes the bitmap stream bits (read from its start) to the file at path
	// as type. The file appears whole or not at all: the data goes to a
	// temporary file in the same directory, renamed over path on success; on
	// failure an existing file keeps its bytes.
	static status_t PutBitmapStream(BPositionIO* bits, const char* path, uint32 type,
		BTranslatorRoster* roster = NULL, BMessage* ioExtension = NULL);

private:
	BTranslationUtils() = delete;
};

#endif
