// Rectangle and point geometry in float view coordinates. Edges are
// inclusive: a rectangle's width is right - left, its height bottom - top.
#ifndef _RECT_H
#define _RECT_H

#include "SupportDefs.h"

class BPoint {
public:
	constexpr BPoint() = default;
	constexpr BPoint(float x, float y) :
		x(x),
		y(y)
	{
	}

	float x = 0;
	float y = 0;
};

class BRect {
public:
	constexpr BRect() = default;
	constexpr BRect(float l, float t, float r, float b) :
		left(l),
		top(t),
		right(r),
		bottom(b)
	{
	}

	float left = 0;
	float top = 0;
	float right = -1;
	float bottom = -1;

	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	bool IsValid() const { return left <= right && top <= bottom; }
	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }

	BRect& InsetBy(float dx, float dy);
	BRect& OffsetBy(float dx, float dy);
	BRect& OffsetTo(float x, float y);
	BRect InsetByCopy(float dx, float dy) const;
	BRect OffsetByCopy(float dx, float dy) const;
	BRect OffsetToCopy(float x, float y) const;

	bool operator==(const BRect& other) const = default;
};

#endif
