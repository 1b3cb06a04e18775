// BMenu: a list of items. A menu field holds it and shows its marked item;
// clicking the field pops the menu up over the window (Pop), where the user
// chooses an item with the mouse or with Up, Down and Enter.
#ifndef _MENU_H
#define _MENU_H

#include <vector>

#include "InterfaceDefs.h"
#include "View.h"

class BMenuItem;

class BMenu : public BView {
public:
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	// Deletes the items.
	~BMenu() override;

	// Takes ownership of item; false (ownership not taken) when it belongs to
	// a menu already.
	bool AddItem(BMenuItem* item);
	int32 CountItems() const { return int32(fItems.size()); }
	BMenuItem* ItemAt(int32 index) const;
	int32 IndexOf(const BMenuItem* item) const;
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindMarked() const;
	int32 FindMarkedIndex() const;

	void SetRadioMode(bool on) { fRadioMode = on; }
	bool IsRadioMode() const { return fRadioMode; }
	// A menu field holding this menu shows the marked item's label.
	void SetLabelFromMarked(bool on) { fLabelFromMarked = on; }
	bool IsLabelFromMarked() const { return fLabelFromMarked; }
	menu_layout Layout() const { return fLayout; }

	status_t SetTargetForItems(BHandler* target);

	// The widest item label, rounded up.
	float MaxItemWidth() const;

	// Shows the menu as a pop-up of owner's window with its top left corner
	// at where (window coordinates) and at least minWidth wide, the marked
	// item highlighted. Choosing an item (a click on it, or Enter) marks it,
	// invokes it and closes the menu; Escape or a click elsewhere closes it.
	// owner is redrawn when the menu closes.
	void Pop(BView* owner, BPoint where, float minWidth);
	// The pop-up's size: the widest label + 30 by the items' rows + 4.
	void GetPreferredSize(float* width, float* height) override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

private:
	float _ItemHeight() const;
	int32 _ItemAt(BPoint where) const;
	void _Close();
	void _Choose(int32 index);

	std::vector<BMenuItem*> fItems;
	menu_layout fLayout;
	bool fRadioMode = false;
	bool fLabelFromMarked = false;
	BView* fOwner = nullptr;  // while popped up
	int32 fHighlight = -1;
	bool fPressedInside = false;
};

#endif
