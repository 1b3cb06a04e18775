// BBox: a border around a group of views, with a label set into its top
// edge. Its children lie in its coordinates.
#ifndef _BOX_H
#define _BOX_H

#include <string>

#include "View.h"

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = nullptr,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);

	void SetLabel(const char* label);
	// Null when the box has no label.
	const char* Label() const { return fHasLabel ? fLabel.c_str() : nullptr; }

	void SetBorder(border_style border) { fBorder = border; }
	border_style Border() const { return fBorder; }

	void Draw(BRect updateRect) override;
	// The label and "border"; the summary is the quoted label.
	void Describe(BViewDescription* description) const override;

private:
	std::string fLabel;
	bool fHasLabel = false;
	border_style fBorder;
};

#endif
