// BSlider: a value between two limits chosen by moving a thumb along a bar.
// Its value is always kept within the limits. Preferred size: the width
// stays as it is, but at least the widest of the label and the two limit
// labels side by side with 10 between; the height is the sum of
//   the label row     line height + 2 (when there is a label)
//   the hash marks    5 above the bar (when placed at the top)
//   the bar           6
//   the thumb         ceil(ascent / 2) + 3 below the bar
//   the hash marks    5 below (when placed at the bottom)
//   the limit labels  the line height (when there is one).
//
// The mouse drags the thumb, or moves it to a click on the bar and drags on
// from there; the message is invoked when the button is released on a new
// value. On the focused slider Left/Down and Right/Up step by one, Page
// Down/Up by a tenth of the range, Home and End go to the limits, each
// invoking the message.
#ifndef _SLIDER_H
#define _SLIDER_H

#include <string>

#include "Control.h"

class BSlider : public BControl {
public:
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
		int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);

	void SetValue(int32 value) override;
	void GetLimits(int32* minimum, int32* maximum) const;

	void SetLimitLabels(const char* minLabel, const char* maxLabel);
	const char* MinLimitLabel() const { return fMinLabel.c_str(); }
	const char* MaxLimitLabel() const { return fMaxLabel.c_str(); }

	void SetHashMarkCount(int32 count);
	int32 HashMarkCount() const { return fHashMarkCount; }
	void SetHashMarks(hash_mark_location where);
	hash_mark_location HashMarks() const { return fHashMarks; }

	thumb_style Style() const { return fStyle; }

	void GetPreferredSize(float* width, float* height) override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	// Label, value, "message", "min", "max", "limits", "hashMarks",
	// "hashMarkLocation", "thumb"; `value V of MIN..MAX`.
	void Describe(BViewDescription* description) const override;

private:
	// Where the parts lie inside the bounds, by the rules above.
	struct Layout {
		float labelTop, barTop, barBottom, thumbBottom, limitTop;
	};
	Layout _GetLayout() const;
	// The bar's ends (thumb centres at the limits) and the thumb's half width.
	void _GetBar(float* left, float* right, float* thumbHalf) const;
	float _PositionOf(int32 value) const;
	int32 _ValueAt(float x) const;
	void _ChangeTo(int32 value, bool invoke);

	bool fTracking = false;
	int32 fValueAtPress = 0;
	int32 fMinValue;
	int32 fMaxValue;
	thumb_style fStyle;
	std::string fMinLabel;
	std::string fMaxLabel;
	int32 fHashMarkCount = 0;
	hash_mark_location fHashMarks = B_HASH_MARKS_NONE;
};

#endif
