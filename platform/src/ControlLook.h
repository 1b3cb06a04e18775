// The colours and small measures the controls draw with.
#ifndef _CONTROL_LOOK_H
#define _CONTROL_LOOK_H

#include <cmath>

#include "Control.h"
#include "View.h"

namespace BPrivate {

constexpr rgb_color kTextColor = {0, 0, 0, 255};
constexpr rgb_color kShadowColor = {115, 115, 115, 255};
constexpr rgb_color kLightColor = {255, 255, 255, 255};
constexpr rgb_color kFieldColor = {255, 255, 255, 255};
constexpr rgb_color kPressedColor = {200, 200, 200, 255};
constexpr rgb_color kMarkColor = {38, 89, 191, 255};
constexpr rgb_color kBarFillColor = {115, 153, 230, 255};
constexpr rgb_color kBarColor = {179, 179, 179, 255};
constexpr rgb_color kMenuFieldColor = {240, 240, 240, 255};
constexpr rgb_color kSelectionColor = {179, 204, 255, 255};

// The baseline that centres one line of the view's font between top and
// bottom (inclusive).
inline float CentredBaseline(const BView& view, float top, float bottom)
{
	font_height height;
	view.GetFontHeight(&height);
	return std::floor(
		(double(top) + double(bottom) + 1 - (height.ascent + height.descent)) / 2 + height.ascent);
}

// The side of the mark of a check box or radio button: the font's ascent.
inline float MarkSizeOf(const BView& view)
{
	font_height height;
	view.GetFontHeight(&height);
	return std::ceil(height.ascent);
}

// Check boxes and radio buttons: a mark, then the label 6 pixels on.
inline void MarkedPreferredSize(const BControl& control, float mark, float lineHeight, float* width,
	float* height)
{
	if (width != nullptr)
		*width = mark + 6 + std::ceil(control.StringWidth(control.Label()));
	if (height != nullptr)
		*height = lineHeight + 2;
}

// The label beside the mark, with the focus mark, a line under the label.
inline void DrawMarkLabel(BControl* control, float mark)
{
	float x = mark + 6;
	float baseline = CentredBaseline(*control, 0, control->Bounds().Height());
	control->SetHighColor(kTextColor);
	control->DrawString(control->Label(), BPoint(x, baseline));
	if (control->IsFocus()) {
		float width = std::ceil(control->StringWidth(control->Label()));
		control->SetHighColor(keyboard_navigation_color());
		control->StrokeLine(BPoint(x, baseline + 2), BPoint(x + width - 1, baseline + 2));
	}
}

}  // namespace BPrivate

#endif
