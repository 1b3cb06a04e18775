// The translator add-on boundary: the five data symbols and four functions
// that an add-on exports with unmangled names, and that a host finds by name.
#ifndef _TRANSLATOR_ADD_ON_H
#define _TRANSLATOR_ADD_ON_H

#include "DataIO.h"
#include "Message.h"
#include "Rect.h"
#include "TranslatorFormats.h"

class BView;

#define _EXPORT __attribute__((visibility("default")))

extern "C" {

_EXPORT extern const char translatorName[];
_EXPORT extern const char translatorInfo[];
_EXPORT extern const int32 translatorVersion;
_EXPORT extern const translation_format inputFormats[];
_EXPORT extern const translation_format outputFormats[];

_EXPORT status_t Identify(BPositionIO* inSource, const translation_format* inFormat,
	BMessage* ioExtension, translator_info* outInfo, uint32 outType);
_EXPORT status_t Translate(BPositionIO* inSource, const translator_info* inInfo,
	BMessage* ioExtension, uint32 outType, BPositionIO* outDestination);
_EXPORT status_t MakeConfig(BMessage* ioExtension, BView** outView, BRect* outExtent);
_EXPORT status_t GetConfigMessage(BMessage* ioExtension);
}

// Signatures as a host resolves them.
typedef status_t (*translator_identify_func)(BPositionIO*, const translation_format*, BMessage*,
	translator_info*, uint32);
typedef status_t (*translator_translate_func)(BPositionIO*, const translator_info*, BMessage*,
	uint32, BPositionIO*);
typedef status_t (*translator_make_config_func)(BMessage*, BView**, BRect*);
typedef status_t (*translator_get_config_message_func)(BMessage*);

#endif
