// BRadioButton: one of a group of choices; the group is the button's sibling
// radio buttons (the radio buttons with the same parent). Turning one on
// turns its siblings off. Preferred size as BCheckBox.
#ifndef _RADIO_BUTTON_H
#define _RADIO_BUTTON_H

#include "CheckBox.h"

class BRadioButton : public BControl {
public:
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);

	void SetValue(int32 value) override;
	void GetPreferredSize(float* width, float* height) override;
	void Draw(BRect updateRect) override;
	// A click (press and release inside) or Space on the focused control
	// turns the button on and invokes its message.
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	float MarkSize() const;
};

#endif
