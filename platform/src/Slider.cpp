// BSlider: a bar with a thumb over a range of values, hash marks and limit labels.
#include <algorithm>
#include <cmath>
#include <string>

#include "ControlFields.h"
#include "ControlLook.h"
#include "Slider.h"

using namespace BPrivate;
using DescValue = BViewDescription::Value;

// The limits may come in either order and are sorted, as std::clamp needs its lower bound first.
// The value then starts at the minimum, because a range such as 10..20 does not contain 0.
BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
	int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags),
	fMinValue(std::min(minValue, maxValue)),
	fMaxValue(std::max(minValue, maxValue)),
	fStyle(thumbType)
{
	BControl::SetValue(fMinValue);
}

void BSlider::SetValue(int32 value)
{
	BControl::SetValue(std::clamp(value, fMinValue, fMaxValue));
}

// The bar is inset by half a thumb at both ends so the thumb stays inside the view at the limits.
// An ascent of 11 gives 6 + 1 = 7, so a view with right edge 199 has its bar from 7 to 192.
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
	// Equal limits would divide by zero, so the thumb then sits at the left end. For 0..100 on a
	// bar from 7 to 192, value 25 lands at 53.25, rounded to 53.
	double fraction
		= fMaxValue > fMinValue ? double(value - fMinValue) / double(fMaxValue - fMinValue) : 0;
	return float(std::round(left + fraction * (double(right) - double(left))));
}

int32 BSlider::_ValueAt(float x) const
{
	float left, right, thumbHalf;
	_GetBar(&left, &right, &thumbHalf);
	if (right <= left)
		return fMinValue;
	// Clamping lets a drag past either end settle on the limit. On a bar from 7 to 192 with limits
	// 0..100, x = 53 gives 46 / 185, about 24.9, which rounds to 25. When the range has more
	// values than the bar has pixels, the mouse cannot reach them all.
	double fraction = std::clamp((double(x) - left) / (double(right) - left), 0.0, 1.0);
	return int32(std::lround(fMinValue + fraction * (double(fMaxValue) - fMinValue)));
}

void BSlider::_ChangeTo(int32 value, bool invoke)
{
	int32 old = Value();
	SetValue(value);
	// Compared after SetValue has clamped, so an arrow key pressed at a limit changes nothing and
	// sends nothing.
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

	// Fewer than two marks draw nothing, which also keeps the division by count - 1 from being by
	// zero. The first and last marks fall on the ends of the bar: five marks from 7 to 192 stand
	// at 7, 53, 100, 146 and 192.
	if (fHashMarkCount > 1) {
		SetHighColor(kTextColor);
		for (int32 i = 0; i < fHashMarkCount; i++) {
			float mx = float(
				std::round(left + (double(right) - double(left)) * i / (fHashMarkCount - 1)));
			if (fHashMarks & B_HASH_MARKS_TOP)
				StrokeLine(BPoint(mx, layout.barTop - 5), BPoint(mx, layout.barTop - 2));
			if (fHashMarks & B_HASH_MARKS_BOTTOM)
				StrokeLine(BPoint(mx, layout.thumbBottom + 1), BPoint(mx, layout.thumbBottom + 4));
		}
	}

	// Painted in layers: the whole bar, the part up to the value, the outline, then the thumb on
	// top. barBottom is the first row below the bar, hence the - 1.
	SetHighColor(kBarColor);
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
	// The right edge is itself inside the view, so 1 is added before the width is taken off to
	// align the label to the right.
	DrawString(fMaxLabel.c_str(), BPoint(bounds.right + 1 - maxWidth, baseline));
}

void BSlider::MouseDown(BPoint where)
{
	fTracking = true;
	// Saved before the value moves, so that MouseUp can compare the end of the drag with its
	// start. The steps in between pass false and send no message.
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
	// One message goes out for the whole drag, and none if the thumb ends where it began.
	if (Value() != fValueAtPress)
		Invoke();
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// A page is a tenth of the range but at least 1: 0..250 moves by 25, while 0..5 would divide
	// down to 0 and not move at all.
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
	// A negative count becomes 0; Draw shows marks only from two upwards.
	fHashMarkCount = std::max(count, int32(0));
}

void BSlider::SetHashMarks(hash_mark_location where)
{
	fHashMarks = where;
}

// Stacks the parts from the top down, and both Draw and GetPreferredSize rely on it. With a label,
// a line height of 16, an ascent of 11 and marks on both sides, barTop is 23, barBottom 29,
// thumbBottom 38 and limitTop 43.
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
	// Draw puts the upper marks 5 to 2 above the bar and the lower ones 1 to 4 below the thumb,
	// within the 5 reserved for each.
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
		float labels = std::ceil(StringWidth(fMinLabel.c_str()))
			+ std::ceil(StringWidth(fMaxLabel.c_str())) + 10;
		// The current frame width is a lower bound, so the preferred width never shrinks below it;
		// the 10 above keeps the two limit labels apart.
		float label = std::ceil(StringWidth(Label()));
		*width = std::max({Frame().Width(), labels, label});
	}
	if (height != nullptr) {
		Layout layout = _GetLayout();
		bool limits = !fMinLabel.empty() || !fMaxLabel.empty();
		*height = layout.limitTop + (limits ? LineHeight() : 0);
	}
}
