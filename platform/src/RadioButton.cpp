// BRadioButton: a round mark, on for one button of its siblings at a time.
#include "RadioButton.h"
#include "ControlLook.h"
#include "MarkTracking.h"

using namespace BPrivate;

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags)
{
}

// Buttons are grouped by parent alone, so two independent groups need two parents. Any value but 0
// counts as on. Turning a button off turns no other on, so a group can have none on.
void BRadioButton::SetValue(int32 value)
{
	BControl::SetValue(value != 0 ? B_CONTROL_ON : B_CONTROL_OFF);
	if (value == 0 || Parent() == nullptr)
		return;
	for (int32 i = 0; i < Parent()->CountChildren(); i++) {
		auto* sibling = dynamic_cast<BRadioButton*>(Parent()->ChildAt(i));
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
	// A mark of 13 gives a centre at x = 7 and a radius of 6, so the circle runs from 1 to 13.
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
	// The press only shows here; the value waits for MouseUp, so dragging off the button before
	// letting go cancels the click.
	fPressed = true;
	Invalidate();
}

void BRadioButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	TrackMove(this, &fPressed, where);
}

void BRadioButton::MouseUp(BPoint where)
{
	// Worked out before Track clears fPressed, which would otherwise make every release look like
	// no click.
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
	// Space is used up even when the button is already on; other keys go on to BView.
	if (IsKey(bytes, numBytes, B_SPACE)) {
		if (Value() == 0) {
			SetValue(B_CONTROL_ON);
			Invoke();
		}
		return;
	}
	BView::KeyDown(bytes, numBytes);
}
