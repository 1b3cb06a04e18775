// Draws a window's views into its off-screen surface and saves it as a PNG:
// each view draws itself (the interface kit's Draw), with the views' own
// fonts, exactly as the window shows on a display.
#ifndef PANEL_RENDERER_H
#define PANEL_RENDERER_H

#include <string>

#include "Window.h"

// The image is ceil(width) + 1 by ceil(height) + 1 pixels of the window's
// bounds (edges are inclusive). Call with the window locked. Returns false
// with a message on failure.
bool RenderWindowToPng(BWindow* window, const std::string& path, std::string* error);

// Whether DISPLAY names an X display to open windows on.
bool HasDisplay();

#endif
