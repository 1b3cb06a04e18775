// BCheckBox: a mark box and a label; its value is B_CONTROL_ON or
// B_CONTROL_OFF. Preferred size: mark size M = ceil(ascent), width M + 6 +
// the label's width (rounded up), height the line height + 2. The mark and
// its tick are drawn in proportion to M, so they grow with the font.
#ifndef _CHECK_BOX_H
#define _CHECK_BOX_H

#include "Control.h"

class BCheckBox : public BControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);

	void GetPreferredSize(float* width, float* height) override;
	void Draw(BRect updateRect) override;
	// A click (press and release inside) or Space on the focused control
	// toggles the box and invokes its message.
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	// The side of the mark box (also used by BRadioButton).
	float MarkSize() const;
};

#endif
