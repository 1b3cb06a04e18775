// The codes of the system's messages: what the window thread receives from
// the display and hands to its views.
//
// Mouse messages carry "be:x" and "be:y" (int32, window coordinates),
// "buttons" (int32, B_PRIMARY_MOUSE_BUTTON ... held after the event),
// "clicks" (int32, B_MOUSE_DOWN: 2 for a double click) and "modifiers"
// (int32). B_KEY_DOWN carries "bytes" (string, the key's UTF-8 text or its
// key code byte), "key" (int32, the key code) and "modifiers". _UPDATE_
// carries the area to redraw as "be:x", "be:y", "be:width", "be:height".
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

#include "SupportDefs.h"

enum {
	B_MOUSE_DOWN = FourCC("_MDN"),
	B_MOUSE_UP = FourCC("_MUP"),
	B_MOUSE_MOVED = FourCC("_MMV"),
	B_KEY_DOWN = FourCC("_KYD"),
	B_QUIT_REQUESTED = FourCC("_QRQ"),
	_UPDATE_ = FourCC("_UPD"),
};

#endif
