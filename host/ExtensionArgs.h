// --set KEY=VALUE arguments as the settings message (ioExtension).
#ifndef EXTENSION_ARGS_H
#define EXTENSION_ARGS_H

#include <string>

#include "Message.h"

// Adds one KEY=VALUE to message:
//   dither=BOOL, interlace=BOOL              B_BOOL_TYPE (true/false/1/0/on/off/yes/no)
//   palette=INT|websafe|greyscale|optimized|system|best   B_INT32_TYPE
//   transparency=INT|none|chromakey|alpha    B_INT32_TYPE
//   threshold=INT, speed=INT, loop=INT       B_INT32_TYPE
//   chromakey=R,G,B[,A]                      B_RGB_COLOR_TYPE, 4 bytes, A 0 by default
//   int32:KEY=INT, bool:KEY=BOOL, data:KEY=HEXBYTES (type RGBC)
// Returns false with a message for anything it cannot parse.
bool AddExtensionSetting(BMessage* message, const std::string& setting, std::string* error);

#endif
