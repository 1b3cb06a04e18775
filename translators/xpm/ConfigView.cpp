#include "ConfigView.h"

#include <memory>

#include "AlphaThreshold.h"
#include "StringView.h"

namespace {

constexpr uint32 kFollowLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;
// The maker's notice, short enough for the panel's 200-pixel width.
constexpr char kPanelNotice[] = "\u00A9 2026 the transkit authors";

// Each control is held by a unique_ptr until the view owns it, so a
// std::bad_alloc half way through the building leaks nothing.
template<typename T>
T* Adopt(BView* parent, std::unique_ptr<T>& child)
{
	parent->AddChild(child.get());
	return child.release();
}

}  // namespace

ConfigView::ConfigView(const BMessage* ioExtension)
	: BView(BRect(0, 0, 200, 300), "XPM Translator", B_FOLLOW_NONE, B_WILL_DRAW)
{
	BRect rect = Bounds().InsetByCopy(8, 8);

	BFont bold;
	GetOurOnScreenBoldFont(&bold);
	BFont plain;
	GetOurOnScreenPlainFont(&plain);
	struct {
		const char* name;
		const char* text;
		const BFont* font;
	} const strings[] = {
		{"title", "XPM Translator", &bold},
		{"info", "Version 1.0 Apr 21 2003", &plain},
		{"author", kPanelNotice, &plain},
	};
	for (const auto& string : strings) {
		std::unique_ptr<BStringView> view(
			new BStringView(rect, string.name, string.text, kFollowLeftTop, B_WILL_DRAW));
		view->SetFont(string.font, B_FONT_ALL);
		view->ResizeToPreferred();
		view->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		BStringView* added = Adopt(this, view);
		rect.bottom = added->Frame().bottom;
		rect.OffsetBy(0, rect.Height() + 5);
	}

	int32 threshold = LookupThreshold(ioExtension);
	alphaThreshold.store(threshold, std::memory_order_relaxed);

	rect.OffsetBy(0, 10);

	std::unique_ptr<BSlider> slider(new BSlider(rect, "threshold", "Alpha Threshold",
		new BMessage(kMsgAlphaThreshold), 1, 255, B_TRIANGLE_THUMB, kFollowLeftTop,
		B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS));
	// A threshold outside 1..255 is kept in alphaThreshold; the slider shows
	// the nearest limit.
	slider->SetValue(threshold);
	slider->SetLimitLabels("1", "255");
	slider->SetHashMarkCount(5);
	slider->SetHashMarks(B_HASH_MARKS_TOP);
	slider->ResizeToPreferred();
	fSlider = Adopt(this, slider);

	ResizeTo(Bounds().Width(), fSlider->Frame().bottom + 8);
}

ConfigView::~ConfigView() = default;

void ConfigView::AttachedToWindow()
{
	fSlider->SetTarget(this);
}

void ConfigView::MessageReceived(BMessage* message)
{
	if (message != nullptr && message->what == kMsgAlphaThreshold)
		alphaThreshold.store(fSlider->Value(), std::memory_order_relaxed);
}
