// BStringView: one line of text.
#include <cmath>

#include "ControlFields.h"
#include "ControlLook.h"
#include "StringView.h"

using namespace BPrivate;
using DescValue = BViewDescription::Value;

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags) :
	BView(frame, name, resizingMode, flags),
	fText(OrEmpty(text))
{
}

void BStringView::SetText(const char* text)
{
	// The frame keeps its size; a caller whose text has grown must ask GetPreferredSize again and
	// resize.
	fText = OrEmpty(text);
	Invalidate();
}

void BStringView::Draw(BRect)
{
	font_height height;
	GetFontHeight(&height);
	SetHighColor(kTextColor);
	// Text is placed by its baseline, so the ascent, rounded up, brings the top of the letters to
	// the top of the view.
	DrawString(fText.c_str(), BPoint(0, std::ceil(height.ascent)));
}

void BStringView::Describe(BViewDescription* description) const
{
	description->SetLabel(DescValue::Text(fText.c_str()));
	description->AddSummaryText(fText.c_str());
}

void BStringView::GetPreferredSize(float* width, float* height)
{
	// Either pointer may be null when only one measure is wanted.
	if (width != nullptr)
		*width = std::ceil(StringWidth(fText.c_str()));
	if (height != nullptr)
		*height = LineHeight();
}
