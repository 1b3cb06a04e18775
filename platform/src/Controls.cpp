// The controls: BControl, BStringView, BCheckBox, BRadioButton, BTextControl,
// BSlider and BBox.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "AppDefs.h"
#include "Box.h"
#include "CheckBox.h"
#include "Control.h"
#include "ControlLook.h"
#include "RadioButton.h"
#include "Slider.h"
#include "StringView.h"
#include "TextControl.h"
#include "Window.h"

using namespace BPrivate;
using DescValue = BViewDescription::Value;

namespace {

// Lets callers pass null for no text: making a std::string from a null pointer is undefined.
const char* OrEmpty(const char* text)
{
	return text != nullptr ? text : "";
}

// The mark's size follows the font and is rounded up to whole pixels: ascent 11.2 gives 12.
float MarkSizeOf(const BView& view)
{
	font_height height;
	view.GetFontHeight(&height);
	return std::ceil(height.ascent);
}

// A control without a message yields null here, which keeps it apart from one whose message code
// is 0.
DescValue MessageCode(const BInvoker& invoker)
{
	return invoker.Message() != nullptr ? DescValue::Code(invoker.Command()) : DescValue::Null();
}

// The length is tested first, so an empty key never reads bytes[0] and a multi-byte character
// never matches.
bool IsKey(const char* bytes, int32 numBytes, char key)
{
	return numBytes == 1 && bytes[0] == key;
}

// The right and bottom edges belong to the view: with bounds.right 100, x = 100 is inside and x =
// 100.5 is not.
bool Inside(const BView& view, BPoint where)
{
	BRect bounds = view.Bounds();
	return where.x >= 0 && where.y >= 0 && where.x <= bounds.right && where.y <= bounds.bottom;
}

// Check boxes and radio buttons: a mark, then the label 6 pixels on.
void MarkedPreferredSize(const BControl& control, float mark, float lineHeight, float* width,
	float* height)
{
	// Either pointer may be null when only one measure is wanted. Mark 12 and a label 40.3 wide
	// give 12 + 6 + 41 = 59.
	if (width != nullptr)
		*width = mark + 6 + std::ceil(control.StringWidth(control.Label()));
	if (height != nullptr)
		*height = lineHeight + 2;
}

// The label beside the mark, with the focus mark, a line under the label.
void DrawMarkLabel(BControl* control, float mark)
{
	float x = mark + 6;
	float baseline = CentredBaseline(*control, 0, control->Bounds().Height());
	control->SetHighColor(kTextColor);
	control->DrawString(control->Label(), BPoint(x, baseline));
	if (control->IsFocus()) {
		float width = std::ceil(control->StringWidth(control->Label()));
		control->SetHighColor(keyboard_navigation_color());
		// StrokeLine draws both end points, hence the -1: a label 41 wide at x = 18 is underlined
		// from 18 to 58.
		control->StrokeLine(BPoint(x, baseline + 2), BPoint(x + width - 1, baseline + 2));
	}
}

// The button that holds the mouse: pressed while the mouse is inside.
void Track(BControl* control, bool* pressed, bool inside)
{
	// Redraws only when the state flips, so moves that stay on one side of the edge cost nothing.
	if (*pressed != inside) {
		*pressed = inside;
		control->Invalidate();
	}
}

// While a button is down the press follows the mouse in and out of the
// control; a move without a button releases a press left over.
void TrackMove(BControl* control, bool* pressed, BPoint where)
{
	BWindow* window = control->Window();
	// The button state comes from the message being handled, so without a window or a current
	// message the press is left as it is.
	if (window == nullptr || window->CurrentMessage() == nullptr)
		return;
	int32 buttons = 0;
	window->CurrentMessage()->FindInt32("buttons", &buttons);
	// Testing the buttons as well as the press lets a drag that left the control press it again on
	// its way back in, when *pressed is already false.
	if (buttons != 0 || *pressed)
		Track(control, pressed, buttons != 0 && Inside(*control, where));
}

}  // namespace

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags),
	BInvoker(message, nullptr),
	fLabel(OrEmpty(label))
{
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label)
{
	fLabel = OrEmpty(label);
	Invalidate();
}

void BControl::SetValue(int32 value)
{
	// An equal value causes no redraw. Setting a value sends no message either; the input handlers
	// call Invoke themselves, so code can set values without setting off the control's action.
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

void BControl::Describe(BViewDescription* description) const
{
	description->SetLabel(DescValue::Text(Label()));
	description->SetValue(DescValue::Integer(Value()));
	description->AddFact("message", MessageCode(*this));
	description->AddSummaryText(Label());
	description->AddSummaryWord(Value() != 0 ? "on" : "off");
}

status_t BControl::Invoke(BMessage* message)
{
	// Without a target of its own, a control reports to its window.
	if (Target() == nullptr && Window() != nullptr) {
		// A null argument means the control's own message; with neither there is nothing to post,
		// and the call fails with B_BAD_VALUE.
		if (message == nullptr)
			message = Message();
		if (message == nullptr)
			return B_BAD_VALUE;
		return Window()->PostMessage(message);
	}
	return BInvoker::Invoke(message);
}

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags) :
	BView(frame, name, resizingMode, flags),
	fText(OrEmpty(text))
{
}

void BStringView::SetText(const char* text)
{
	fText = OrEmpty(text);
	Invalidate();
}

void BStringView::Draw(BRect)
{
	font_height height;
	GetFontHeight(&height);
	SetHighColor(kTextColor);
	// DrawString takes the baseline, so the line is moved down by its ascent, rounded up to a
	// whole pixel, to start at the view's top.
	DrawString(fText.c_str(), BPoint(0, std::ceil(height.ascent)));
}

void BStringView::Describe(BViewDescription* description) const
{
	description->SetLabel(DescValue::Text(fText.c_str()));
	description->AddSummaryText(fText.c_str());
}

void BStringView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = std::ceil(StringWidth(fText.c_str()));
	if (height != nullptr)
		*height = LineHeight();
}

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags)
{
}

float BCheckBox::MarkSize() const
{
	return MarkSizeOf(*this);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	MarkedPreferredSize(*this, MarkSize(), LineHeight(), width, height);
}

void BCheckBox::Draw(BRect)
{
	BRect bounds = Bounds();
	float mark = MarkSize();
	float top = std::floor((bounds.Height() - mark) / 2);
	// With mark 12 and a height of 16, top is 2 and the box runs from (1, 2) to (12, 13), which is
	// 12 pixels each way because edges are inclusive.
	BRect box(1, top, mark, top + mark - 1);
	SetHighColor(fPressed ? kPressedColor : kFieldColor);
	FillRect(box);
	SetHighColor(kShadowColor);
	StrokeRect(box);
	if (Value() != 0) {
		// The tick, in proportion to the mark (its 12-pixel form is the base).
		float scale = mark / 12;
		// The -0.5 turns pixel edges into the pixel-centre coordinates that drawing uses. For mark
		// 12 and top 2 the scale is 1, and the tick goes from (3, 7.5) through (5.5, 10) to (9.5,
		// 4.5).
		const BPoint tick[] = {
			BPoint(1 + 2.5f * scale - 0.5f, top + mark / 2 - 0.5f),
			BPoint(mark / 2 - 0.5f, top + mark - 1 - 2.5f * scale - 0.5f),
			BPoint(mark - 2 * scale - 0.5f, top + 3 * scale - 0.5f),
		};
		SetHighColor(kMarkColor);
		SetPenSize(2 * scale);
		StrokePolygon(tick, 3, false);
		// The pen size is view state, so it is put back before DrawMarkLabel, whose focus line
		// would otherwise come out as thick as the tick.
		SetPenSize(1);
	}
	DrawMarkLabel(this, mark);
}

void BCheckBox::MouseDown(BPoint)
{
	// The value stays unchanged until the release, so dragging out of the box before letting go
	// cancels the click.
	fPressed = true;
	Invalidate();
}

void BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*)
{
	TrackMove(this, &fPressed, where);
}

void BCheckBox::MouseUp(BPoint where)
{
	// The click has to be judged before Track clears fPressed; in the other order no release would
	// ever count.
	bool click = fPressed && Inside(*this, where);
	Track(this, &fPressed, false);
	if (click) {
		// The value changes before Invoke, so whoever handles the message finds the new state in
		// the control.
		SetValue(Value() != 0 ? B_CONTROL_OFF : B_CONTROL_ON);
		Invoke();
	}
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsKey(bytes, numBytes, B_SPACE)) {
		SetValue(Value() != 0 ? B_CONTROL_OFF : B_CONTROL_ON);
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags)
{
}

void BRadioButton::SetValue(int32 value)
{
	BControl::SetValue(value != 0 ? B_CONTROL_ON : B_CONTROL_OFF);
	// Turning a button off leaves the others alone, so a group may have no button on. Without a
	// parent there are no siblings to clear.
	if (value == 0 || Parent() == nullptr)
		return;
	for (int32 i = 0; i < Parent()->CountChildren(); i++) {
		// A group is the radio buttons directly under one parent; other views fail the cast and
		// are skipped. Two independent groups therefore need separate parents.
		auto* sibling = dynamic_cast<BRadioButton*>(Parent()->ChildAt(i));
		// The base version is named explicitly so that the sibling only changes itself and does
		// not run this loop in turn.
		if (sibling != nullptr && sibling != this)
			sibling->BControl::SetValue(B_CONTROL_OFF);  // redrawn if it changes
	}
}

float BRadioButton::MarkSize() const
{
	return MarkSizeOf(*this);
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
	MarkedPreferredSize(*this, MarkSize(), LineHeight(), width, height);
}

void BRadioButton::Draw(BRect)
{
	BRect bounds = Bounds();
	float mark = MarkSize();
	// For mark 12 the centre is at x = 6.5 and the radius is 5.5, so the circle spans x = 1 to 12,
	// the same columns as a check box's square.
	BPoint centre(0.5f + mark / 2, bounds.Height() / 2);
	float radius = mark / 2 - 0.5f;
	SetHighColor(fPressed ? kPressedColor : kFieldColor);
	FillEllipse(centre, radius, radius);
	SetHighColor(kShadowColor);
	StrokeEllipse(centre, radius, radius);
	if (Value() != 0) {
		SetHighColor(kMarkColor);
		FillEllipse(centre, mark / 4, mark / 4);
	}
	DrawMarkLabel(this, mark);
}

void BRadioButton::MouseDown(BPoint)
{
	fPressed = true;
	Invalidate();
}

void BRadioButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	TrackMove(this, &fPressed, where);
}

void BRadioButton::MouseUp(BPoint where)
{
	bool click = fPressed && Inside(*this, where);
	Track(this, &fPressed, false);
	// A button that is on already stays on and says nothing.
	if (click && Value() == 0) {
		SetValue(B_CONTROL_ON);
		Invoke();
	}
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsKey(bytes, numBytes, B_SPACE)) {
		// Space is consumed even when the button is already on; only other keys go on to the base
		// class.
		if (Value() == 0) {
			SetValue(B_CONTROL_ON);
			Invoke();
		}
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

// The field starts 4 pixels after the rounded-up label: a label 50.2 wide puts the divider at 55,
// and no label puts it at 0. Measuring works here because the BView base, which holds the font, is
// already constructed.
BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
	BMessage* message, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags),
	fText(OrEmpty(text)),
	fDivider(label != nullptr && label[0] != '\0' ? std::ceil(StringWidth(label)) + 4 : 0)
{
}

void BTextControl::SetText(const char* text)
{
	fText = OrEmpty(text);
	// Both selection ends move to the new end, so neither can point past a shorter text. Clearing
	// fModified keeps a text set by code from being committed when the focus leaves.
	fCaret = fAnchor = int32(fText.size());
	fModified = false;
	Invalidate();
}

// The caret may lie before the anchor after selecting leftwards; caret 2 and anchor 7 give start 2
// and end 7.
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
	// Keeps a text longer than the field from painting over the outline just drawn. The clipping
	// lasts until PopState.
	ClipToRect(BRect(divider + 1, 1, bounds.right - 1, bounds.bottom - 1));
	float textLeft = divider + 3;
	if (focus) {
		int32 start, end;
		GetSelection(&start, &end);
		// Positions are widths of the whole text up to an offset, measured as in _OffsetAt, so the
		// caret is drawn where a click would place it.
		float from = textLeft + StringWidth(fText.substr(0, size_t(start)).c_str());
		if (start != end) {
			float to = textLeft + StringWidth(fText.substr(0, size_t(end)).c_str());
			SetHighColor(kSelectionColor);
			// Filled before the text so that the letters stay visible on it. The edges are
			// inclusive, hence the -1: 20.4 to 35.2 fills columns 20 to 35.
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

// Measures the text up to each character boundary and keeps the nearest. For single-byte
// characters with boundaries at 0, 8 and 16 and a click 11 pixels into the text, the distances are
// 11, 3 and 5, so the offset is 1. On a tie the earlier offset wins, because the comparison is
// strict.
int32 BTextControl::_OffsetAt(float x) const
{
	float left = std::floor(fDivider) + 3;
	int32 best = 0;
	float bestDistance = std::abs(x - left);
	// The loop includes size() itself, since the caret may stand after the last character.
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

// Without extend the anchor follows the caret and the selection collapses; with it the anchor
// stays put. The offset is clamped to the text but not aligned to a character, so callers must
// pass a UTF-8 boundary.
void BTextControl::_Select(int32 caret, bool extend)
{
	fCaret = std::clamp(caret, int32(0), int32(fText.size()));
	if (!extend)
		fAnchor = fCaret;
	Invalidate();
}

// Replaces the selection, or inserts at the caret when nothing is selected; an empty text deletes.
// With offsets 1 to 3 of "hello" selected, "a" gives "halo" and leaves the caret at 2.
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
	// Cleared before Invoke, so losing the focus while the message is being handled does not
	// commit the same edit again.
	fModified = false;
	Invoke();
}

void BTextControl::MakeFocus(bool focus)
{
	// Read before the base class changes the focus; afterwards a real change could not be told
	// from a repeated call.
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
	// Gaining the focus selects the whole text, so it has to come before the click sets its own
	// caret or selection.
	MakeFocus(true);
	int32 clicks = 1;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
	// Returns without setting fPressed, so small moves after a double click do not shrink the
	// selection to the mouse position.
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
	// The anchor stays where the press put it, so dragging either way selects from that point.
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
	// Steps back one whole UTF-8 character by passing over continuation bytes (10xxxxxx). In "aé",
	// bytes 61 C3 A9, it goes from 3 past 2 to 1. From 0 it reaches -1, which the final max turns
	// back into 0.
	auto previous = [this](int32 at) {
		do
			at--;
		while (at > 0 && (static_cast<unsigned char>(fText[size_t(at)]) & 0xC0) == 0x80);
		return std::max(at, int32(0));
	};
	// The same step forwards: in "aé" it goes from 1 past the continuation byte at 2 to 3. At the
	// end of the text it overshoots by one and min brings it back.
	auto next = [this](int32 at) {
		do
			at++;
		while (at < int32(fText.size())
			&& (static_cast<unsigned char>(fText[size_t(at)]) & 0xC0) == 0x80);
		return std::min(at, int32(fText.size()));
	};
	if (numBytes == 1) {
		switch (bytes[0]) {
			// Enter sends the message even if nothing was edited, whereas losing the focus does so
			// only when fModified is set.
			case B_ENTER: _Commit(); return;
			case B_TAB: BView::KeyDown(bytes, numBytes); return;
			case B_BACKSPACE:
				// With a bare caret, the anchor is moved across the neighbouring character to make
				// a selection of it, so _Replace deletes in both cases.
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
				// Without Shift, an arrow first collapses a selection to the end on its own side:
				// with 2 to 5 selected, Left puts the caret at 2 and Right at 5.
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
			// These keys are consumed without effect, so they neither enter the text nor reach the
			// base class.
			case B_ESCAPE:
			case B_PAGE_UP:
			case B_PAGE_DOWN:
			case B_INSERT: return;
		}
		// Drops the remaining control characters. The cast matters where char is signed: bytes
		// from 0x80 up would compare as negative.
		if (static_cast<unsigned char>(bytes[0]) < 0x20)
			return;
	}
	// The key arrives as bytes with a length, while _Replace expects a terminated text, so a
	// string of exactly numBytes is built first.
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
	if (width != nullptr)
		*width = fDivider + std::ceil(StringWidth(fText.c_str())) + 8;
	if (height != nullptr)
		*height = LineHeight() + 4;
}

// Limits given in the wrong order are swapped, which keeps fMinValue <= fMaxValue; std::clamp in
// SetValue is undefined without that.
BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
	int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags),
	fMinValue(std::min(minValue, maxValue)),
	fMaxValue(std::max(minValue, maxValue)),
	fStyle(thumbType)
{
	// The slider starts at its lowest value, because the default value of BControl need not lie
	// within the limits.
	BControl::SetValue(fMinValue);
}

void BSlider::SetValue(int32 value)
{
	BControl::SetValue(std::clamp(value, fMinValue, fMaxValue));
}

// Insets the bar by half a thumb at each end, so the thumb stays inside the view at both limits.
// Ascent 11 gives 6 + 1 = 7, and with bounds.right 200 the bar runs from 7 to 193.
void BSlider::_GetBar(float* left, float* right, float* thumbHalf) const
{
	font_height height;
	GetFontHeight(&height);
	*thumbHalf = std::ceil(height.ascent / 2) + 1;
	*left = *thumbHalf;
	*right = Bounds().right - *thumbHalf;
}

float BSlider::_PositionOf(int32 value) const
{
	float left, right, thumbHalf;
	_GetBar(&left, &right, &thumbHalf);
	// Equal limits give 0 instead of a division by zero. With limits 0 to 100 and a bar from 7 to
	// 193, value 25 lies at 7 + 0.25 * 186 = 53.5, rounded to 54.
	double fraction
		= fMaxValue > fMinValue ? double(value - fMinValue) / double(fMaxValue - fMinValue) : 0;
	return float(std::round(left + fraction * (double(right) - double(left))));
}

int32 BSlider::_ValueAt(float x) const
{
	float left, right, thumbHalf;
	_GetBar(&left, &right, &thumbHalf);
	// A view too narrow for a bar maps every position to the minimum and avoids dividing by zero
	// or less.
	if (right <= left)
		return fMinValue;
	// Positions beyond the bar's ends count as the limits. On a bar from 7 to 193 with limits 0 to
	// 100, x = 53 gives 46 / 186, about 0.247, and so the value 25.
	double fraction = std::clamp((double(x) - left) / (double(right) - left), 0.0, 1.0);
	return int32(std::lround(fMinValue + fraction * (double(fMaxValue) - fMinValue)));
}

void BSlider::_ChangeTo(int32 value, bool invoke)
{
	int32 old = Value();
	SetValue(value);
	// Compared after SetValue has clamped, so a step past a limit changes nothing and sends no
	// message.
	if (invoke && Value() != old)
		Invoke();
}

void BSlider::Draw(BRect)
{
	BRect bounds = Bounds();
	Layout layout = _GetLayout();
	font_height height;
	GetFontHeight(&height);
	SetHighColor(kTextColor);
	if (Label()[0] != '\0')
		DrawString(Label(), BPoint(0, layout.labelTop + std::ceil(height.ascent)));

	float left, right, thumbHalf;
	_GetBar(&left, &right, &thumbHalf);
	float x = _PositionOf(Value());

	if (fHashMarkCount > 1) {
		SetHighColor(kTextColor);
		for (int32 i = 0; i < fHashMarkCount; i++) {
			// Marks divide the bar into one gap fewer than their number, which is why the count
			// must exceed 1. Five marks on a bar from 7 to 193 fall at 7, 54, 100, 147 and 193.
			float mx = float(
				std::round(left + (double(right) - double(left)) * i / (fHashMarkCount - 1)));
			if (fHashMarks & B_HASH_MARKS_TOP)
				StrokeLine(BPoint(mx, layout.barTop - 5), BPoint(mx, layout.barTop - 2));
			if (fHashMarks & B_HASH_MARKS_BOTTOM)
				StrokeLine(BPoint(mx, layout.thumbBottom + 1), BPoint(mx, layout.thumbBottom + 4));
		}
	}

	SetHighColor(kBarColor);
	// barBottom is the first row below the bar and FillRect includes its edges, hence the -1. The
	// filled part and then the outline are painted over this.
	FillRect(BRect(left, layout.barTop, right, layout.barBottom - 1));
	SetHighColor(kBarFillColor);
	FillRect(BRect(left, layout.barTop, x, layout.barBottom - 1));
	SetHighColor(kShadowColor);
	StrokeRect(BRect(left, layout.barTop, right, layout.barBottom - 1));

	// The thumb: a triangle pointing up at the value, or a block over the bar;
	// outlined in the focus colour on the focused slider.
	rgb_color outline = IsFocus() ? keyboard_navigation_color() : kTextColor;
	if (fStyle == B_TRIANGLE_THUMB) {
		const BPoint thumb[]
			= {BPoint(x, layout.barBottom - 2.5f), BPoint(x + thumbHalf, layout.thumbBottom - 0.5f),
				BPoint(x - thumbHalf, layout.thumbBottom - 0.5f)};
		SetHighColor(kLightColor);
		FillPolygon(thumb, 3);
		SetHighColor(outline);
		StrokePolygon(thumb, 3);
	} else {
		BRect block(x - std::floor(thumbHalf / 2), layout.barTop - 2, x + std::floor(thumbHalf / 2),
			layout.thumbBottom - 1);
		SetHighColor(kLightColor);
		FillRect(block);
		SetHighColor(outline);
		StrokeRect(block);
	}

	float baseline = layout.limitTop + std::ceil(height.ascent);
	SetHighColor(kTextColor);
	DrawString(fMinLabel.c_str(), BPoint(0, baseline));
	float maxWidth = StringWidth(fMaxLabel.c_str());
	// Right-aligned: bounds.right is the last pixel's coordinate, so the text ends one further, at
	// that pixel's outer edge.
	DrawString(fMaxLabel.c_str(), BPoint(bounds.right + 1 - maxWidth, baseline));
}

void BSlider::MouseDown(BPoint where)
{
	fTracking = true;
	// Dragging moves the value without sending messages. MouseUp compares with this one, so a drag
	// sends at most one message, and none if it ends where it began.
	fValueAtPress = Value();
	_ChangeTo(_ValueAt(where.x), false);
}

void BSlider::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fTracking)
		_ChangeTo(_ValueAt(where.x), false);
}

void BSlider::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	fTracking = false;
	SetValue(_ValueAt(where.x));
	if (Value() != fValueAtPress)
		Invoke();
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// A page is a tenth of the range but at least 1, so the keys still work on short ranges: 0 to
	// 255 gives 25, and 0 to 5 gives 1.
	int32 page = std::max(int32(1), (fMaxValue - fMinValue) / 10);
	switch (bytes[0]) {
		case B_LEFT_ARROW:
		case B_DOWN_ARROW: _ChangeTo(Value() - 1, true); break;
		case B_RIGHT_ARROW:
		case B_UP_ARROW: _ChangeTo(Value() + 1, true); break;
		case B_PAGE_DOWN: _ChangeTo(Value() - page, true); break;
		case B_PAGE_UP: _ChangeTo(Value() + page, true); break;
		case B_HOME: _ChangeTo(fMinValue, true); break;
		case B_END: _ChangeTo(fMaxValue, true); break;
		default: BView::KeyDown(bytes, numBytes); break;
	}
}

void BSlider::Describe(BViewDescription* description) const
{
	description->SetLabel(Label()[0] != '\0' ? DescValue::Text(Label()) : DescValue::Null());
	description->SetValue(DescValue::Integer(Value()));
	description->AddFact("message", MessageCode(*this));
	description->AddFact("min", DescValue::Integer(fMinValue));
	description->AddFact("max", DescValue::Integer(fMaxValue));
	description->AddFact("limits",
		DescValue::List()
			.Add(nullptr, DescValue::Text(fMinLabel.c_str()))
			.Add(nullptr, DescValue::Text(fMaxLabel.c_str())));
	description->AddFact("hashMarks", DescValue::Integer(fHashMarkCount));
	const char* location = fHashMarks == B_HASH_MARKS_TOP ? "top"
		: fHashMarks == B_HASH_MARKS_BOTTOM               ? "bottom"
		: fHashMarks == B_HASH_MARKS_BOTH                 ? "both"
														  : "none";
	description->AddFact("hashMarkLocation", DescValue::Text(location));
	description->AddFact("thumb",
		DescValue::Text(fStyle == B_TRIANGLE_THUMB ? "triangle" : "block"));
	std::string range = "value " + std::to_string(Value()) + " of " + std::to_string(fMinValue)
		+ ".." + std::to_string(fMaxValue);
	description->AddSummaryWord(range.c_str());
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
	if (minimum != nullptr)
		*minimum = fMinValue;
	if (maximum != nullptr)
		*maximum = fMaxValue;
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
	fMinLabel = OrEmpty(minLabel);
	fMaxLabel = OrEmpty(maxLabel);
	Invalidate();
}

void BSlider::SetHashMarkCount(int32 count)
{
	fHashMarkCount = std::max(count, int32(0));
}

void BSlider::SetHashMarks(hash_mark_location where)
{
	fHashMarks = where;
}

// Stacks the parts from the top down, for both Draw and GetPreferredSize, so that the size fits
// what is drawn. With line height 15, ascent 11, a label and marks on both sides, the bar spans 22
// to 28, the thumb ends at 37 and the limit labels start at 42.
BSlider::Layout BSlider::_GetLayout() const
{
	font_height height;
	GetFontHeight(&height);
	float line = LineHeight();
	Layout layout{};
	float y = 0;
	layout.labelTop = y;
	if (Label()[0] != '\0')
		y += line + 2;
	if (fHashMarks & B_HASH_MARKS_TOP)
		y += 5;
	layout.barTop = y;
	y += 6;
	layout.barBottom = y;
	y += std::ceil(height.ascent / 2) + 3;
	layout.thumbBottom = y;
	if (fHashMarks & B_HASH_MARKS_BOTTOM)
		y += 5;
	layout.limitTop = y;
	return layout;
}

void BSlider::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr) {
		// The extra 10 keeps the two limit labels apart, since they share one line. The current
		// width also counts, so the preferred width never falls below it.
		float labels = std::ceil(StringWidth(fMinLabel.c_str()))
			+ std::ceil(StringWidth(fMaxLabel.c_str())) + 10;
		float label = std::ceil(StringWidth(Label()));
		*width = std::max({Frame().Width(), labels, label});
	}
	if (height != nullptr) {
		Layout layout = _GetLayout();
		bool limits = !fMinLabel.empty() || !fMaxLabel.empty();
		*height = layout.limitTop + (limits ? LineHeight() : 0);
	}
}

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border) :
	BView(frame, name, resizingMode, flags),
	fBorder(border)
{
}

void BBox::SetLabel(const char* label)
{
	// Null removes the label, while an empty text still counts as one and lowers the top border in
	// Draw.
	fHasLabel = label != nullptr;
	fLabel = OrEmpty(label);
	Invalidate();
}

void BBox::Draw(BRect)
{
	BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);
	// The top border runs through the middle of the label: ascent 11 and descent 3 put it at 7.
	float top = fHasLabel ? std::floor((height.ascent + height.descent) / 2) : 0;
	if (fBorder == B_FANCY_BORDER) {
		SetHighColor(kShadowColor);
		// Two outlines one pixel apart, the light one drawn over the dark one, make the border
		// look engraved.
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
		// Painted after the border to erase the line behind the label. A label 41 wide clears
		// columns 8 to 52 and starts at 10, which leaves two pixels free on either side.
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
