// BCheckBox: a mark box with a tick when on, and its label.
#include <cmath>

#include "CheckBox.h"
#include "ControlLook.h"
#include "MarkTracking.h"

using namespace BPrivate;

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
	// Edges are inclusive, so the box is mark pixels each way: a mark of 12 covers columns 1 to
	// 12.
	BRect box(1, top, mark, top + mark - 1);
	SetHighColor(fPressed ? kPressedColor : kFieldColor);
	FillRect(box);
	SetHighColor(kShadowColor);
	StrokeRect(box);
	if (Value() != 0) {
		// The tick, in proportion to the mark (its 12-pixel form is the base).
		float scale = mark / 12;
		// For a mark of 12 the scale is 1 and the points are (3, top + 5.5), (5.5, top + 8) and
		// (9.5, top + 2.5).
		const BPoint tick[] = {
			BPoint(1 + 2.5f * scale - 0.5f, top + mark / 2 - 0.5f),
			BPoint(mark / 2 - 0.5f, top + mark - 1 - 2.5f * scale - 0.5f),
			BPoint(mark - 2 * scale - 0.5f, top + 3 * scale - 0.5f),
		};
		SetHighColor(kMarkColor);
		SetPenSize(2 * scale);
		StrokePolygon(tick, 3, false);
		// The pen size outlasts this block; left thick, it would widen the focus line in
		// DrawMarkLabel and the box outline of the next Draw.
		SetPenSize(1);
	}
	DrawMarkLabel(this, mark);
}

void BCheckBox::MouseDown(BPoint)
{
	fPressed = true;
	Invalidate();
}

void BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*)
{
	TrackMove(this, &fPressed, where);
}

void BCheckBox::MouseUp(BPoint where)
{
	// Worked out before Track is given fPressed to change, since a click needs the press still
	// standing at the release.
	bool click = fPressed && Inside(*this, where);
	Track(this, &fPressed, false);
	if (click) {
		// The value flips before Invoke, so a receiver of the message finds the new state.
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
	// The base hands Tab to the window; without this call Tab could not move the focus on.
	BView::KeyDown(bytes, numBytes);
}
