// BMenuItem: a labelled entry of a menu, marked or not, that invokes its message.
#include "MenuItem.h"
#include "Menu.h"

using namespace BPrivate;

BMenuItem::BMenuItem(const char* label, BMessage* message) :
	BInvoker(message, nullptr),
	fLabel(label != nullptr ? label : "")
{
}

BMenuItem::~BMenuItem() = default;

void BMenuItem::SetMarked(bool marked)
{
	fMarked = marked;
	if (!marked || fMenu == nullptr || !fMenu->IsRadioMode())
		return;
	for (int32 i = 0; i < fMenu->CountItems(); i++) {
		BMenuItem* other = fMenu->ItemAt(i);
		if (other != this)
			other->fMarked = false;
	}
}
