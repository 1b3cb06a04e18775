// BMenuField: a label and the field that shows the marked item of its menu and
// pops the menu up.
#include <algorithm>
#include <cmath>

#include "ControlLook.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"

using namespace BPrivate;

// The divider is measured from fLabel, so fLabel must be declared before fDivider in the class. It
// leaves 5 units between the end of the label and the field.
BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags),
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
	// A menu that takes its label from the marked item still falls back to its own name while
	// nothing is marked.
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
		// The menu's name counts as well, because FieldText shows it when no marked item supplies
		// the text.
		items = std::max(items, std::ceil(StringWidth(fMenu->Name())));
	}
	// The 24 covers the 6 before the text and 18 for the arrow at the right: a divider of 45 and a
	// widest text of 60 give 129.
	if (width != nullptr)
		*width = fDivider + items + 24;
	if (height != nullptr)
		*height = LineHeight() + 6;
}

void BMenuField::Draw(BRect)
{
	BRect bounds = Bounds();
	// Rounded down here, in _PopUp and in MouseDown alike, so the drawn field, the menu's left
	// edge and the clickable area agree.
	float divider = std::floor(fDivider);
	float baseline = CentredBaseline(*this, 0, bounds.Height());
	SetHighColor(kTextColor);
	DrawString(fLabel.c_str(), BPoint(0, baseline));
	SetHighColor(kMenuFieldColor);
	FillRect(BRect(divider, 1, bounds.right - 1, bounds.bottom - 1));
	SetHighColor(IsFocus() ? kMarkColor : kShadowColor);
	StrokeRect(BRect(divider, 1, bounds.right - 1, bounds.bottom - 1));
	SetHighColor(kTextColor);
	DrawString(FieldText(), BPoint(divider + 6, baseline));
	// The pop-up arrow.
	float x = bounds.right - 12;
	float y = bounds.Height() / 2 - 1;
	const BPoint arrow[]
		= {BPoint(x - 0.5f, y - 0.5f), BPoint(x + 6.5f, y - 0.5f), BPoint(x + 3, y + 3.5f)};
	FillPolygon(arrow, 3);
}

void BMenuField::_PopUp()
{
	if (fMenu == nullptr || Window() == nullptr)
		return;
	BRect bounds = Bounds();
	float divider = std::floor(fDivider);
	// Pop places the menu in window coordinates, so the field's lower left corner is converted
	// first.
	BPoint where = ConvertToWindow(BPoint(divider, bounds.bottom));
	// The font must be set before Pop, which measures the items in the menu's font to size it. The
	// width passed on makes the menu at least as wide as the field.
	fMenu->SetFont(&Font());
	fMenu->Pop(this, where, bounds.right - divider);
}

void BMenuField::MouseDown(BPoint where)
{
	// A press on the label, left of the divider, does not open the menu.
	if (where.x >= std::floor(fDivider))
		_PopUp();
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER || bytes[0] == B_DOWN_ARROW))
		_PopUp();
	else
		BView::KeyDown(bytes, numBytes);
}

void BMenuField::Describe(BViewDescription* description) const
{
	using DescValue = BViewDescription::Value;
	description->SetLabel(DescValue::Text(fLabel.c_str()));
	description->SetValue(DescValue::Text(FieldText()));
	description->AddFact("divider", DescValue::Number(fDivider));
	// The marked index is -1 both without a menu and with nothing marked.
	description->AddFact("marked",
		DescValue::Integer(fMenu != nullptr ? fMenu->FindMarkedIndex() : -1));
	DescValue items = DescValue::List();
	// The null test in the loop condition leaves the list empty when there is no menu; the fact is
	// added all the same.
	for (int32 i = 0; fMenu != nullptr && i < fMenu->CountItems(); i++) {
		BMenuItem* item = fMenu->ItemAt(i);
		DescValue entry = DescValue::Record();
		entry.Add("label", DescValue::Text(item->Label()));
		entry.Add("message",
			item->Message() != nullptr ? DescValue::Code(item->Command()) : DescValue::Null());
		entry.Add("marked", DescValue::Bool(item->IsMarked()));
		items.Add(nullptr, std::move(entry));
	}
	description->AddFact("items", std::move(items));
	description->AddSummaryText(fLabel.c_str());
	description->AddSummaryWord("shows");
	description->AddSummaryText(FieldText());
}
