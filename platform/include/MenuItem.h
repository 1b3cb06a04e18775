// BMenuItem: one choice of a menu; choosing it marks it (in a radio-mode
// menu) and invokes its message.
#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <string>

#include "Invoker.h"

class BMenu;

class BMenuItem : public BInvoker {
public:
	// Takes ownership of message.
	BMenuItem(const char* label, BMessage* message);
	~BMenuItem() override;

	const char* Label() const { return fLabel.c_str(); }
	// In a radio-mode menu, marking an item unmarks the others.
	void SetMarked(bool marked);
	bool IsMarked() const { return fMarked; }
	BMenu* Menu() const { return fMenu; }

private:
	// The menu sets itself as the item's menu when it takes the item; the
	// item reaches the menu only through its public interface.
	friend class BMenu;

	std::string fLabel;
	bool fMarked = false;
	BMenu* fMenu = nullptr;
};

#endif
