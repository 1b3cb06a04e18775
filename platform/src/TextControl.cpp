// BTextControl: a label and a one-line text field with a caret and a selection.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ControlFields.h"
#include "ControlLook.h"
#include "TextControl.h"
#include "Window.h"

using namespace BPrivate;
using DescValue = BViewDescription::Value;

// The divider is where the field begins. A label 30.2 wide gives 31 + 4 = 35, which leaves a gap
// behind it; a null or empty label gives 0, so the field takes the whole width.
BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
	BMessage* message, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags),
	fText(OrEmpty(text)),
	fDivider(label != nullptr && label[0] != '\0' ? std::ceil(StringWidth(label)) + 4 : 0)
{
}

// Leaves the caret at the end with nothing selected, and clears fModified so that text set by the
// program is not committed when focus is lost.
void BTextControl::SetText(const char* text)
{
	fText = OrEmpty(text);
	fCaret = fAnchor = int32(fText.size());
	fModified = false;
	Invalidate();
}

// fCaret and fAnchor are byte offsets into fText and may stand in either order: caret 2 with
// anchor 5 and caret 5 with anchor 2 both give 2 and 5. Either pointer may be null.
void BTextControl::GetSelection(int32* start, int32* end) const
{
	if (start != nullptr)
		*start = std::min(fCaret, fAnchor);
	if (end != nullptr)
		*end = std::max(fCaret, fAnchor);
}

void BTextControl::Draw(BRect)
{
	BRect bounds = Bounds();
	float divider = std::floor(fDivider);
	float baseline = CentredBaseline(*this, 0, bounds.Height());
	SetHighColor(kTextColor);
	DrawString(Label(), BPoint(0, baseline));
	SetHighColor(kFieldColor);
	FillRect(BRect(divider, 0, bounds.right, bounds.bottom));
	bool focus = IsFocus();
	SetHighColor(focus ? keyboard_navigation_color() : kShadowColor);
	StrokeRect(BRect(divider, 0, bounds.right, bounds.bottom));
	PushState();
	ClipToRect(BRect(divider + 1, 1, bounds.right - 1, bounds.bottom - 1));
	float textLeft = divider + 3;
	if (focus) {
		int32 start, end;
		GetSelection(&start, &end);
		float from = textLeft + StringWidth(fText.substr(0, size_t(start)).c_str());
		// The selection is filled before the text is drawn, so that the letters stay visible on
		// top of it.
		if (start != end) {
			float to = textLeft + StringWidth(fText.substr(0, size_t(end)).c_str());
			SetHighColor(kSelectionColor);
			FillRect(BRect(std::floor(from), 2, std::ceil(to) - 1, bounds.bottom - 2));
		}
	}
	SetHighColor(kTextColor);
	DrawString(fText.c_str(), BPoint(textLeft, baseline));
	if (focus && fCaret == fAnchor) {
		float x = std::floor(textLeft + StringWidth(fText.substr(0, size_t(fCaret)).c_str()));
		StrokeLine(BPoint(x, 3), BPoint(x, bounds.bottom - 3));
	}
	PopState();
}

// Finds the caret offset nearest to x by measuring each prefix that ends on a character boundary.
// If the text starts at 38 and holds two one-byte characters, each 10 wide, x = 44 is 6 away from
// offset 0 and 4 from offset 1, so the answer is 1. A tie keeps the earlier offset.
int32 BTextControl::_OffsetAt(float x) const
{
	// Must agree with textLeft in Draw, or clicks land beside the letters.
	float left = std::floor(fDivider) + 3;
	int32 best = 0;
	float bestDistance = std::abs(x - left);
	for (size_t i = 1; i <= fText.size(); i++) {
		// Only whole UTF-8 sequences.
		if (i < fText.size() && (static_cast<unsigned char>(fText[i]) & 0xC0) == 0x80)
			continue;
		float distance = std::abs(x - left - StringWidth(fText.substr(0, i).c_str()));
		if (distance < bestDistance) {
			bestDistance = distance;
			best = int32(i);
		}
	}
	return best;
}

// Clamps the caret to the text. Without extend the anchor follows it, which drops the selection;
// with extend the anchor stays as the fixed end.
void BTextControl::_Select(int32 caret, bool extend)
{
	fCaret = std::clamp(caret, int32(0), int32(fText.size()));
	if (!extend)
		fAnchor = fCaret;
	Invalidate();
}

void BTextControl::_Replace(const char* text)
{
	int32 start, end;
	GetSelection(&start, &end);
	fText.replace(size_t(start), size_t(end - start), text);
	fCaret = fAnchor = start + int32(strlen(text));
	fModified = true;
	Invalidate();
}

void BTextControl::_Commit()
{
	// Cleared before Invoke, so that losing focus during the invocation does not commit a second
	// time.
	fModified = false;
	Invoke();
}

void BTextControl::MakeFocus(bool focus)
{
	// Read before the base call, which changes the focus: the code below acts on a real gain or
	// loss, not on a repeated call.
	bool had = IsFocus();
	BView::MakeFocus(focus);
	if (focus && !had) {
		// Focus from the keyboard selects all; a click then places the caret.
		fAnchor = 0;
		fCaret = int32(fText.size());
		Invalidate();
	} else if (!focus && had && fModified) {
		_Commit();
	}
}

void BTextControl::MouseDown(BPoint where)
{
	// Gaining focus selects everything, so this has to come before the caret is placed; _Select
	// then replaces that selection.
	MakeFocus(true);
	int32 clicks = 1;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
	if (clicks >= 2) {
		fAnchor = 0;
		fCaret = int32(fText.size());
		Invalidate();
		return;
	}
	fPressed = true;
	_Select(_OffsetAt(where.x), false);
}

void BTextControl::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fPressed)
		_Select(_OffsetAt(where.x), true);
}

void BTextControl::MouseUp(BPoint)
{
	fPressed = false;
}

void BTextControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes <= 0)
		return;
	int32 modifiers = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
	bool shift = (modifiers & B_SHIFT_KEY) != 0;
	// Steps back over UTF-8 continuation bytes to the start of a character. With the bytes 61 C3
	// A9, offset 3 passes A9 at 2 and stops on C3 at 1.
	auto previous = [this](int32 at) {
		do
			at--;
		while (at > 0 && (static_cast<unsigned char>(fText[size_t(at)]) & 0xC0) == 0x80);
		return std::max(at, int32(0));
	};
	auto next = [this](int32 at) {
		do
			at++;
		while (at < int32(fText.size())
			&& (static_cast<unsigned char>(fText[size_t(at)]) & 0xC0) == 0x80);
		return std::min(at, int32(fText.size()));
	};
	if (numBytes == 1) {
		switch (bytes[0]) {
			case B_ENTER: _Commit(); return;
			case B_TAB: BView::KeyDown(bytes, numBytes); return;
			case B_BACKSPACE:
				// With nothing selected, the anchor moves back one character so that _Replace has
				// a range to remove.
				if (fCaret == fAnchor && fCaret > 0)
					fAnchor = previous(fCaret);
				_Replace("");
				return;
			case B_DELETE:
				if (fCaret == fAnchor && fCaret < int32(fText.size()))
					fAnchor = next(fCaret);
				_Replace("");
				return;
			case B_LEFT_ARROW:
				// Without shift, an existing selection collapses to its left edge and the caret
				// goes no further.
				if (!shift && fCaret != fAnchor)
					_Select(std::min(fCaret, fAnchor), false);
				else
					_Select(fCaret > 0 ? previous(fCaret) : 0, shift);
				return;
			case B_RIGHT_ARROW:
				if (!shift && fCaret != fAnchor)
					_Select(std::max(fCaret, fAnchor), false);
				else
					_Select(next(fCaret), shift);
				return;
			case B_HOME:
			case B_UP_ARROW: _Select(0, shift); return;
			case B_END:
			case B_DOWN_ARROW: _Select(int32(fText.size()), shift); return;
			case B_ESCAPE:
			case B_PAGE_UP:
			case B_PAGE_DOWN:
			case B_INSERT: return;
		}
		if (static_cast<unsigned char>(bytes[0]) < 0x20)
			return;
	}
	_Replace(std::string(bytes, size_t(numBytes)).c_str());
}

void BTextControl::Describe(BViewDescription* description) const
{
	description->SetLabel(DescValue::Text(Label()));
	description->SetValue(DescValue::Text(fText.c_str()));
	description->AddFact("divider", DescValue::Number(fDivider));
	description->AddFact("message", MessageCode(*this));
	description->AddSummaryText(Label());
	description->AddSummaryWord("text");
	description->AddSummaryText(fText.c_str());
}

void BTextControl::SetDivider(float divider)
{
	fDivider = std::max(divider, 0.0f);
	Invalidate();
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	// The text begins 3 past the divider, so 8 leaves about 5 after it.
	if (width != nullptr)
		*width = fDivider + std::ceil(StringWidth(fText.c_str())) + 8;
	if (height != nullptr)
		*height = LineHeight() + 4;
}
