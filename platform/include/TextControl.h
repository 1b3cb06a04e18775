// BTextControl: a label and a one-line text field to its right, starting at
// the divider (in the control's coordinates). Committing the text (the user
// presses Enter or leaves the field) invokes the control's message.
// Preferred size: width the divider + the text's width (rounded up) + 8,
// height the line height + 4.
//
// Editing: a click gives the field the focus with the caret at the click (a
// double click selects all); focus from the keyboard selects all. Typing
// replaces the selection; Backspace and Delete remove it or the character
// before / after the caret; Left, Right, Home and End move the caret, with
// Shift extending the selection. Enter commits; so does losing the focus
// after a change.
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
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	// Label, the text as value, "divider", "message"; `"label" text "text"`.
	void Describe(BViewDescription* description) const override;

	// The selection as byte offsets (start == end: the caret alone).
	void GetSelection(int32* start, int32* end) const;

private:
	// The byte offset where the text at x (view coordinates) is nearest.
	int32 _OffsetAt(float x) const;
	void _Select(int32 caret, bool extend);
	void _Replace(const char* text);
	void _Commit();

	std::string fText;
	float fDivider;
	int32 fCaret = 0;
	int32 fAnchor = 0;  // the selection's other end
	bool fModified = false;  // edited since the last commit
};

#endif
