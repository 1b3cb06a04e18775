// Four-character type codes on the command line and in output.
#ifndef TYPE_CODE_H
#define TYPE_CODE_H

#include <optional>
#include <string>

#include "SupportDefs.h"

// Parses a four-character code ("GIF ", with or without quotes), the aliases
// bits, gif, xpm, png, kmed, apng, webp, jpeg and jpg (any case), a number
// ("0", "0x62697473"). Returns nothing for anything else.
std::optional<uint32> ParseTypeCode(const std::string& text);

// The type a file name's extension names: .gif, .png, .xpm, .bits, .kmed,
// .apng, .webp, .jpg or .jpeg (any case). Nothing for another extension,
// none, or "-".
std::optional<uint32> TypeForExtension(const std::string& path);

// The code as its four characters when all are printable, else "0x%08X".
std::string TypeCodeText(uint32 code);

// The kind of data a code names, for messages: "GIF", "XPM", "PNG",
// "bitmap", "animated bitmap", else the code's text.
std::string TypeWord(uint32 code);

#endif
