// BBox: a border round its children, with a label set into its top line.
#include <cmath>

#include "Box.h"
#include "ControlFields.h"
#include "ControlLook.h"

using namespace BPrivate;
using DescValue = BViewDescription::Value;

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border) :
	BView(frame, name, resizingMode, flags),
	fBorder(border)
{
}

void BBox::SetLabel(const char* label)
{
	// A null label and an empty one both store "" in fLabel, so this flag alone tells them apart:
	// with "" Draw still lowers the top line and clears a small gap in it.
	fHasLabel = label != nullptr;
	fLabel = OrEmpty(label);
	Invalidate();
}

void BBox::Draw(BRect)
{
	BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);
	// The top line runs through the middle of the label's text: ascent 9 and descent 3 put it at y
	// = 6.
	float top = fHasLabel ? std::floor((height.ascent + height.descent) / 2) : 0;
	if (fBorder == B_FANCY_BORDER) {
		SetHighColor(kShadowColor);
		StrokeRect(BRect(0, top, bounds.right - 1, bounds.bottom - 1));
		SetHighColor(kLightColor);
		StrokeRect(BRect(1, top + 1, bounds.right, bounds.bottom));
	} else if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(kShadowColor);
		StrokeRect(BRect(0, top, bounds.right, bounds.bottom));
	}
	if (fHasLabel) {
		float width = std::ceil(StringWidth(fLabel.c_str()));
		SetHighColor(ViewColor());
		// Comes after the strokes because it wipes the border behind the text. A label 20 wide
		// clears pixels 8 to 31, leaving two free on each side of the text, which starts at 10.
		FillRect(BRect(8, 0, 8 + width + 3, height.ascent + height.descent - 1));
		SetHighColor(kTextColor);
		DrawString(fLabel.c_str(), BPoint(10, std::ceil(height.ascent)));
	}
}

void BBox::Describe(BViewDescription* description) const
{
	description->SetLabel(DescValue::Text(Label()));
	description->AddFact("border",
		DescValue::Text(fBorder == B_FANCY_BORDER ? "fancy"
				: fBorder == B_PLAIN_BORDER       ? "plain"
												  : "none"));
	description->AddSummaryText(Label());
}
