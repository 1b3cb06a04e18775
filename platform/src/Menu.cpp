// BMenu, BMenuItem and BMenuField.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"

BMenuItem::BMenuItem(const char* label, BMessage* message)
	: BInvoker(message, nullptr),
	  fLabel(label != nullptr ? label : "")
{
}

BMenuItem::~BMenuItem() = default;

void BMenuItem::SetMarked(bool marked)
{
	fMarked = marked;
	if (marked && fMenu != nullptr)
		fMenu->_ItemMarked(this);
}

BMenu::BMenu(const char* name, menu_layout layout)
	: BView(BRect(), name, B_FOLLOW_NONE, B_WILL_DRAW),
	  fLayout(layout)
{
}

BMenu::~BMenu()
{
	for (BMenuItem* item : fItems)
		delete item;
}

bool BMenu::AddItem(BMenuItem* item)
{
	if (item == nullptr || item->fMenu != nullptr)
		return false;
	fItems.push_back(item);  // if this throws, the caller still owns item
	item->fMenu = this;
	if (item->IsMarked())
		_ItemMarked(item);
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[size_t(index)];
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found == fItems.end() ? -1 : int32(found - fItems.begin());
}

BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	for (BMenuItem* item : fItems) {
		if (strcmp(item->Label(), label) == 0)
			return item;
	}
	return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems) {
		if (item->IsMarked())
			return item;
	}
	return nullptr;
}

int32 BMenu::FindMarkedIndex() const
{
	return IndexOf(FindMarked());
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
	for (BMenuItem* item : fItems)
		item->SetTarget(target);
	return B_OK;
}

float BMenu::MaxItemWidth() const
{
	float width = 0;
	for (BMenuItem* item : fItems)
		width = std::max(width, std::ceil(StringWidth(item->Label())));
	return width;
}

void BMenu::_ItemMarked(BMenuItem* item)
{
	if (!fRadioMode)
		return;
	for (BMenuItem* other : fItems) {
		if (other != item)
			other->fMarked = false;
	}
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  fMenu(menu),
	  fLabel(label != nullptr ? label : ""),
	  fDivider(std::ceil(StringWidth(fLabel.c_str())) + 5)
{
}

BMenuField::~BMenuField() = default;

const char* BMenuField::FieldText() const
{
	if (fMenu == nullptr)
		return "";
	if (fMenu->IsLabelFromMarked()) {
		if (BMenuItem* marked = fMenu->FindMarked())
			return marked->Label();
	}
	return fMenu->Name();
}

void BMenuField::SetDivider(float divider)
{
	fDivider = std::max(divider, 0.0f);
}

void BMenuField::GetPreferredSize(float* width, float* height)
{
	float items = 0;
	if (fMenu != nullptr) {
		// The menu measures in its own font; the field's font is the one shown.
		for (int32 i = 0; i < fMenu->CountItems(); i++)
			items = std::max(items, std::ceil(StringWidth(fMenu->ItemAt(i)->Label())));
		items = std::max(items, std::ceil(StringWidth(fMenu->Name())));
	}
	if (width != nullptr)
		*width = fDivider + items + 20;
	if (height != nullptr)
		*height = LineHeight() + 6;
}
