// Names of status codes for messages.
#ifndef STATUS_NAME_H
#define STATUS_NAME_H

#include <string>

#include "SupportDefs.h"

// "B_ILLEGAL_DATA" for a known code, else null.
const char* StatusName(status_t status);

// "B_ILLEGAL_DATA (0x80004801)", or "error -5 (0xFFFFFFFB)" for an unknown one.
std::string DescribeStatus(status_t status);

#endif
