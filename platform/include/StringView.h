// BStringView: one line of text. Preferred size: the text's width, rounded
// up, by the line height.
#ifndef _STRING_VIEW_H
#define _STRING_VIEW_H

#include <string>

#include "View.h"

class BStringView : public BView {
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);

	void SetText(const char* text);
	const char* Text() const { return fText.c_str(); }

	void GetPreferredSize(float* width, float* height) override;
	void Draw(BRect updateRect) override;
	// The text as label and summary.
	void Describe(BViewDescription* description) const override;

private:
	std::string fText;
};

#endif
