// Names of status codes for messages.
#ifndef STATUS_NAME_H
#define STATUS_NAME_H

#include <string>

#include "SupportDefs.h"

// "B_ILLEGAL_DATA" for a known code, else null.
const char* StatusName(status_t status);

// "B_ILLEGAL_DATA (0x80004801)", or "error -5 (0xFFFFFFFB)" for an unknown one.
std::string DescribeStatus(status_t status);

// What the status means in plain words ("no space left on the device").
// typeName, when given, names the data ("GIF") in the words of the statuses
// about the data: "the GIF data is damaged or ends early".
std::string StatusWords(status_t status, const std::string& typeName = "");

// The words and the status: "the GIF data is damaged or ends early:
// B_ILLEGAL_DATA (0x80004801)", the tail of every failure message.
std::string StatusMessage(status_t status, const std::string& typeName = "");

#endif
