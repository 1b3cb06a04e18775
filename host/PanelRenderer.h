// Draws a view tree into a PNG with cairo, headless, each view at its frame:
// boxes with their labels, string views, check boxes, radio buttons, text
// fields, menu fields showing their marked item, sliders with hash marks,
// thumb and limit labels. Text is drawn with the views' own fonts.
#ifndef PANEL_RENDERER_H
#define PANEL_RENDERER_H

#include <string>

#include "View.h"

// The image is ceil(width) + 1 by ceil(height) + 1 pixels of the root's
// bounds (edges are inclusive). Returns false with a message on failure.
bool RenderViewToPng(BView* root, const std::string& path, std::string* error);

#endif
