// Type codes of message fields.
#ifndef _TYPE_CONSTANTS_H
#define _TYPE_CONSTANTS_H

#include "SupportDefs.h"

// The first character fills the top byte, so a code read in hexadecimal spells its name: BOOL is
// 0x424F4F4C.
enum : type_code {
	B_ANY_TYPE = FourCC("ANYT"),
	B_BOOL_TYPE = FourCC("BOOL"),
	B_INT32_TYPE = FourCC("LONG"),
	B_INT64_TYPE = FourCC("LLNG"),
	B_RGB_COLOR_TYPE = FourCC("RGBC"),  // 0x52474243
	B_STRING_TYPE = FourCC("CSTR"),
	B_RAW_TYPE = FourCC("RAWT"),
};

#endif
