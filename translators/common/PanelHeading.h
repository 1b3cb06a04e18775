// The top of both settings panels: the add-on's title in the bold on-screen
// font, the version line and the maker's notice in the plain one, stacked 5
// apart from the working rectangle down.
#ifndef PANEL_HEADING_H
#define PANEL_HEADING_H

#include <memory>

#include "Font.h"
#include "InterfaceDefs.h"
#include "StringView.h"
#include "View.h"

// The maker's notice, short enough for a panel's 200-pixel width.
constexpr char kPanelNotice[] = "\u00A9 2026 the transkit authors";
// The version line of the GIF and XPM panels; the PNG add-on shows its own.
constexpr char kPanelVersion[] = "Version 1.0 Apr 21 2003";

// Adds child to parent and hands over its ownership. Each control is held by
// a unique_ptr until then, so a std::bad_alloc half way through building a
// panel leaks nothing: the parent frees the children it already has.
template<typename T>
T* AdoptChild(BView* parent, std::unique_ptr<T>& child)
{
	parent->AddChild(child.get());
	return child.release();
}

// How the working rectangle follows each string view: take the view's frame,
// or keep its own left and right and take only the view's bottom.
enum class HeadingStacking { kTakeFrame, kTakeBottom };

// Adds the three string views at rect (the title, the version line, the
// notice), each resized to its preferred size, and returns the working
// rectangle moved down past them.
inline BRect AddPanelHeading(BView* parent, BRect rect, const char* title, const char* version,
	HeadingStacking stacking)
{
	BFont bold;
	GetOurOnScreenBoldFont(&bold);
	BFont plain;
	GetOurOnScreenPlainFont(&plain);
	struct {
		const char* name;
		const char* text;
		const BFont* font;
	} const strings[] = {
		{"title", title, &bold},
		{"info", version, &plain},
		{"author", kPanelNotice, &plain},
	};
	for (const auto& string : strings) {
		std::unique_ptr<BStringView> view(new BStringView(rect, string.name, string.text,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW));
		view->SetFont(string.font, B_FONT_ALL);
		view->ResizeToPreferred();
		view->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		BRect frame = AdoptChild(parent, view)->Frame();
		if (stacking == HeadingStacking::kTakeFrame)
			rect = frame;
		else
			rect.bottom = frame.bottom;
		rect.OffsetBy(0, rect.Height() + 5);
	}
	return rect;
}

#endif
