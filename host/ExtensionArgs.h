// --set KEY=VALUE arguments as the settings message (ioExtension).
#ifndef EXTENSION_ARGS_H
#define EXTENSION_ARGS_H

#include <string>

#include "Message.h"
#include "SettingsVocabulary.h"

// Adds one KEY=VALUE to message. A named KEY is one of the loaded add-ons'
// settings (SettingsVocabulary), with the value in the key's own type:
//   BOOL        true/false/1/0/on/off/yes/no
//   INT         an enumerated key's value name (any case) or number, else a
//               number; either within the meaningful range of every add-on
//               that has the key
//   R,G,B[,A]   a colour key (B_RGB_COLOR_TYPE, 4 bytes, A 0 by default)
// The typed forms are raw and unchecked: int32:KEY=INT, bool:KEY=BOOL,
// data:KEY=HEXBYTES (type RGBC).
// Returns false with a message (for a usage error) for anything else.
bool AddExtensionSetting(BMessage* message, const std::string& setting,
	const SettingsVocabulary& vocabulary, std::string* error);

// The checks that need no vocabulary: KEY=VALUE, and a typed form whole.
// Lets a verb report such a mistake before it loads any add-on.
bool CheckExtensionSyntax(const std::string& setting, std::string* error);

#endif
