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
	float MarkSize() const;
};

#endif
