// Widening a settings panel to hold what it shows. The JPEG and WebP panels
// are 200 wide at the default font; a larger font, or a long menu choice
// ("Lossless up to 256 colours"), makes a string view, check box or menu
// field wider than that, and the panel would cut it off at its edge.
#ifndef PANEL_WIDTH_H
#define PANEL_WIDTH_H

#include <initializer_list>

#include "View.h"

// Makes panel as wide as its widest child's right edge plus the 8-pixel
// margin (never narrower than it is), then stretches each of spanning (the
// sliders, laid out across the panel) to end at that margin.
inline void FitPanelWidth(BView* panel, std::initializer_list<BView*> spanning)
{
	float width = panel->Bounds().Width();
	for (int32 i = 0; i < panel->CountChildren(); i++) {
		float right = panel->ChildAt(i)->Frame().right + 8;
		if (right > width)
			width = right;
	}
	panel->ResizeTo(width, panel->Bounds().Height());
	for (BView* child : spanning)
		child->ResizeTo(width - 8 - child->Frame().left, child->Bounds().Height());
}

#endif
