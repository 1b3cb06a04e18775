// BTextControl: a label and a one-line text field to its right, starting at
// the divider (in the control's coordinates). Committing the text (the user
// presses Enter or leaves the field) invokes the control's message.
// Preferred size: width the divider + the text's width (rounded up) + 8,
// height the line height + 4.
#ifndef _TEXT_CONTROL_H
#define _TEXT_CONTROL_H

#include <string>

#include "Control.h"

class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* text,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);

	void SetText(const char* text);
	const char* Text() const { return fText.c_str(); }

	void SetDivider(float divider);
	float Divider() const { return fDivider; }

	void GetPreferredSize(float* width, float* height) override;

private:
	std::string fText;
	float fDivider;
};

#endif
