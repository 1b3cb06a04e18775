// A window on the X display through Xlib, drawn by copying the window's
// off-screen surface with XPutImage, so what the display shows is exactly
// what the off-screen rendering holds. A thread of its own waits for the
// connection's events and hands them, translated, to the window's sink.
#ifndef _X_DISPLAY_WINDOW_H
#define _X_DISPLAY_WINDOW_H

#include "GraphicsBackEnd.h"

namespace BPrivate {

// Null with error set when DISPLAY is unset or cannot be opened.
DisplayWindow* OpenXDisplayWindow(const char* title, int width, int height,
	std::function<void(const DisplayEvent&)> sink, const char** error);

}  // namespace BPrivate

#endif
