// BMenuField: a label and, from the divider on, a pop-up field that shows
// the menu's marked item (label-from-marked menus; with none marked, the
// menu's name). Preferred size: width the divider + the widest item label
// or the menu name (rounded up) + 24 (6 before the text, 6 between the text
// and the pop-up arrow, the arrow and 5 after it), height the line height + 6.
#ifndef _MENU_FIELD_H
#define _MENU_FIELD_H

#include <memory>
#include <string>

#include "Menu.h"
#include "View.h"

class BMenuField : public BView {
public:
	// Takes ownership of menu.
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BMenuField() override;

	BMenu* Menu() const { return fMenu.get(); }
	const char* Label() const { return fLabel.c_str(); }
	// The text the field shows now.
	const char* FieldText() const;

	void SetDivider(float divider);
	float Divider() const { return fDivider; }

	void GetPreferredSize(float* width, float* height) override;
	void Draw(BRect updateRect) override;
	// A click on the field, or Space, Enter or Down when it has the focus,
	// pops the menu up under the field.
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	// Label, the shown text as value, "divider", "marked" and "items"
	// (label, message, marked); `"label" shows "text"`.
	void Describe(BViewDescription* description) const override;

private:
	void _PopUp();

	std::unique_ptr<BMenu> fMenu;  // first, so it is owned before anything can throw
	std::string fLabel;
	float fDivider;
};

#endif
