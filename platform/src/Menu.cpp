// BMenu: the pop-up list of items, chosen by mouse or keyboard.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ControlLook.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Window.h"

using namespace BPrivate;

// The frame is left unset because Pop measures the items and gives the menu its place and size
// when it is shown.
BMenu::BMenu(const char* name, menu_layout layout) :
	BView(BRect(), name, B_FOLLOW_NONE, B_WILL_DRAW),
	fLayout(layout)
{
	SetViewColor(kMenuFieldColor);
}

BMenu::~BMenu()
{
	// A menu destroyed while it is showing is taken down first, so the window isn't left with a
	// pop-up that no longer exists.
	if (Window() != nullptr && Window()->PopUp() == this)
		Window()->ClosePopUp();
	for (BMenuItem* item : fItems)
		delete item;
}

bool BMenu::AddItem(BMenuItem* item)
{
	// An item belongs to one menu at most, since each menu deletes its items in its destructor.
	// When this returns false the caller still owns the item.
	if (item == nullptr || item->fMenu != nullptr)
		return false;
	fItems.push_back(item);  // if this throws, the caller still owns item
	item->fMenu = this;
	// An item marked before it was added goes through SetMarked again now that fMenu is set, which
	// in radio mode clears the marks of the others.
	if (item->IsMarked())
		item->SetMarked(true);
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
	// With nothing marked this searches for null, which AddItem keeps out of fItems, so the result
	// is -1.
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

float BMenu::_ItemHeight() const
{
	return LineHeight() + 4;
}

void BMenu::GetPreferredSize(float* width, float* height)
{
	// Draw starts labels at x = 20, which leaves 10 to their right; the 4 added to the height is 2
	// above the rows and 2 below.
	if (width != nullptr)
		*width = MaxItemWidth() + 30;
	if (height != nullptr)
		*height = float(CountItems()) * _ItemHeight() + 4;
}

void BMenu::Pop(BView* owner, BPoint where, float minWidth)
{
	BWindow* window = owner != nullptr ? owner->Window() : nullptr;
	if (window == nullptr || Window() != nullptr)
		return;
	fOwner = owner;
	fHighlight = FindMarkedIndex();
	// The release of the press that opened the menu must not choose an item, so MouseUp does
	// nothing until a MouseDown has reached the menu itself.
	fPressedInside = false;
	float width = 0;
	float height = 0;
	GetPreferredSize(&width, &height);
	// Kept inside the window where it fits.
	BRect bounds = window->Bounds();
	// With a right edge of 299 and a width of 120, a wanted x of 250 becomes 179; a menu wider
	// than the window starts at 0.
	float x = std::max(0.0f, std::min(where.x, bounds.right - std::max(width, minWidth)));
	float y = where.y + height > bounds.bottom ? std::max(0.0f, bounds.bottom - height) : where.y;
	MoveTo(x, y);
	ResizeTo(std::max(width, minWidth), height);
	window->OpenPopUp(this);
}

void BMenu::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(kShadowColor);
	StrokeRect(bounds);
	float itemHeight = _ItemHeight();
	for (int32 i = 0; i < CountItems(); i++) {
		BRect row(1, 2 + float(i) * itemHeight, bounds.right - 1,
			2 + float(i + 1) * itemHeight - 1);
		bool highlighted = i == fHighlight;
		if (highlighted) {
			SetHighColor(kMarkColor);
			FillRect(row);
		}
		if (fItems[size_t(i)]->IsMarked()) {
			SetHighColor(highlighted ? kLightColor : kMarkColor);
			float radius = std::ceil(itemHeight / 8);
			FillEllipse(BPoint(10, (row.top + row.bottom) / 2), radius, radius);
		}
		SetHighColor(highlighted ? kLightColor : kTextColor);
		DrawString(fItems[size_t(i)]->Label(),
			BPoint(20, CentredBaseline(*this, row.top, row.bottom)));
	}
}

int32 BMenu::_ItemAt(BPoint where) const
{
	BRect bounds = Bounds();
	// The top margin is tested here because the conversion below truncates towards zero and would
	// turn y = 1 into row 0. With rows 20 high, y = 45 gives 43 / 20, row 2.
	if (where.x < 0 || where.x > bounds.right || where.y < 2)
		return -1;
	int32 index = int32((where.y - 2) / _ItemHeight());
	return index < CountItems() ? index : -1;
}

void BMenu::MouseDown(BPoint where)
{
	fPressedInside = true;
	fHighlight = _ItemAt(where);
	Invalidate();
}

void BMenu::MouseMoved(BPoint where, uint32, const BMessage*)
{
	int32 index = _ItemAt(where);
	// Without a press, leaving the rows keeps the last highlight for the keyboard; during a press
	// it clears, showing that a release there chooses nothing.
	if (index != fHighlight && (index >= 0 || fPressedInside)) {
		fHighlight = index;
		Invalidate();
	}
}

void BMenu::MouseUp(BPoint where)
{
	if (!fPressedInside)
		return;
	fPressedInside = false;
	int32 index = _ItemAt(where);
	if (index >= 0)
		_Choose(index);
}

void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1)
		return;
	switch (bytes[0]) {
		case B_UP_ARROW:
			// Both arrows wrap around, and with no highlight (-1) up starts at the last item and
			// down at the first.
			fHighlight = fHighlight <= 0 ? CountItems() - 1 : fHighlight - 1;
			Invalidate();
			break;
		case B_DOWN_ARROW:
			fHighlight = fHighlight + 1 >= CountItems() ? 0 : fHighlight + 1;
			Invalidate();
			break;
		case B_ENTER:
		case B_SPACE:
			if (fHighlight >= 0)
				_Choose(fHighlight);
			else
				_Close();
			break;
		case B_ESCAPE: _Close(); break;
	}
}

void BMenu::_Close()
{
	BView* owner = fOwner;
	fOwner = nullptr;
	if (Window() != nullptr)
		Window()->ClosePopUp();
	if (owner != nullptr)
		owner->Invalidate();
}

void BMenu::_Choose(int32 index)
{
	// The menu closes before the item's message is sent, and the mark is set before Invoke. In an
	// empty menu the down arrow highlights row 0, so the item can be null here and the menu just
	// closes.
	BMenuItem* item = ItemAt(index);
	_Close();
	if (item == nullptr)
		return;
	item->SetMarked(true);
	item->Invoke();
}
