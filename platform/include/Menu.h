// BMenu: a list of items. It is never shown as a view of its own here: a
// menu field holds it and shows its marked item.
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

private:
	friend class BMenuItem;

	void _ItemMarked(BMenuItem* item);

	std::vector<BMenuItem*> fItems;
	menu_layout fLayout;
	bool fRadioMode = false;
	bool fLabelFromMarked = false;
};

#endif
