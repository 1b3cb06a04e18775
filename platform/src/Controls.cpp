// The controls: BControl, BStringView, BCheckBox, BRadioButton, BTextControl,
// BSlider and BBox.
#include <algorithm>
#include <cmath>

#include "Box.h"
#include "CheckBox.h"
#include "Control.h"
#include "RadioButton.h"
#include "Slider.h"
#include "StringView.h"
#include "TextControl.h"
#include "Window.h"

namespace {

const char* OrEmpty(const char* text)
{
	return text != nullptr ? text : "";
}

float MarkSizeOf(const BView& view)
{
	font_height height;
	view.GetFontHeight(&height);
	return std::ceil(height.ascent);
}

}  // namespace

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  BInvoker(message, nullptr),
	  fLabel(OrEmpty(label))
{
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label)
{
	fLabel = OrEmpty(label);
}

void BControl::SetValue(int32 value)
{
	fValue = value;
}

status_t BControl::Invoke(BMessage* message)
{
	// Without a target of its own, a control reports to its window.
	if (Target() == nullptr && Window() != nullptr) {
		if (message == nullptr)
			message = Message();
		if (message == nullptr)
			return B_BAD_VALUE;
		return Window()->PostMessage(message);
	}
	return BInvoker::Invoke(message);
}

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  fText(OrEmpty(text))
{
}

void BStringView::SetText(const char* text)
{
	fText = OrEmpty(text);
}

void BStringView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = std::ceil(StringWidth(fText.c_str()));
	if (height != nullptr)
		*height = LineHeight();
}

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

float BCheckBox::MarkSize() const
{
	return MarkSizeOf(*this);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = MarkSize() + 6 + std::ceil(StringWidth(Label()));
	if (height != nullptr)
		*height = LineHeight() + 2;
}

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

void BRadioButton::SetValue(int32 value)
{
	BControl::SetValue(value != 0 ? B_CONTROL_ON : B_CONTROL_OFF);
	if (value == 0 || Parent() == nullptr)
		return;
	for (int32 i = 0; i < Parent()->CountChildren(); i++) {
		auto* sibling = dynamic_cast<BRadioButton*>(Parent()->ChildAt(i));
		if (sibling != nullptr && sibling != this)
			sibling->BControl::SetValue(B_CONTROL_OFF);
	}
}

float BRadioButton::MarkSize() const
{
	return MarkSizeOf(*this);
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = MarkSize() + 6 + std::ceil(StringWidth(Label()));
	if (height != nullptr)
		*height = LineHeight() + 2;
}

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
	BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags),
	  fText(OrEmpty(text)),
	  fDivider(label != nullptr && label[0] != '\0' ? std::ceil(StringWidth(label)) + 4 : 0)
{
}

void BTextControl::SetText(const char* text)
{
	fText = OrEmpty(text);
}

void BTextControl::SetDivider(float divider)
{
	fDivider = std::max(divider, 0.0f);
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = fDivider + std::ceil(StringWidth(fText.c_str())) + 8;
	if (height != nullptr)
		*height = LineHeight() + 4;
}

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
	int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags),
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
}

void BSlider::SetHashMarkCount(int32 count)
{
	fHashMarkCount = std::max(count, int32(0));
}

void BSlider::SetHashMarks(hash_mark_location where)
{
	fHashMarks = where;
}

BSlider::Layout BSlider::GetLayout() const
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
		float labels = std::ceil(StringWidth(fMinLabel.c_str()))
			+ std::ceil(StringWidth(fMaxLabel.c_str())) + 10;
		float label = std::ceil(StringWidth(Label()));
		*width = std::max({Frame().Width(), labels, label});
	}
	if (height != nullptr) {
		Layout layout = GetLayout();
		bool limits = !fMinLabel.empty() || !fMaxLabel.empty();
		*height = layout.limitTop + (limits ? LineHeight() : 0);
	}
}

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	border_style border)
	: BView(frame, name, resizingMode, flags),
	  fBorder(border)
{
}

void BBox::SetLabel(const char* label)
{
	fHasLabel = label != nullptr;
	fLabel = OrEmpty(label);
}
