// The colours and small measures the controls draw with.
#ifndef _CONTROL_LOOK_H
#define _CONTROL_LOOK_H

#include <cmath>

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

}  // namespace BPrivate

#endif
