#include "ConfigView.h"

#include <memory>

#include "AlphaThreshold.h"
#include "PanelHeading.h"

namespace {

constexpr uint32 kFollowLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;

}  // namespace

ConfigView::ConfigView(const BMessage* ioExtension) :
	BView(BRect(0, 0, 200, 300), "XPM Translator", B_FOLLOW_NONE, B_WILL_DRAW)
{
	// Each string view keeps the full width of the working rectangle.
	BRect rect = AddPanelHeading(this, Bounds().InsetByCopy(8, 8), "XPM Translator", kPanelVersion,
		HeadingStacking::kTakeBottom);

	int32 threshold = LookupThreshold(ioExtension);
	alphaThreshold.store(threshold, std::memory_order_relaxed);

	rect.OffsetBy(0, 10);

	// The label and the slider's ends come from the settings table.
	const SettingEntry<XpmSettings>& entry = SettingOf(XpmSettingsTable(), "threshold");
	std::unique_ptr<BSlider> slider(new BSlider(rect, "threshold", entry.panel.label,
		new BMessage(kMsgAlphaThreshold), entry.SliderLow(), entry.SliderHigh(), B_TRIANGLE_THUMB,
		kFollowLeftTop, B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS));
	// A threshold outside 1..255 is kept in alphaThreshold; the slider shows
	// the nearest limit.
	slider->SetValue(threshold);
	slider->SetLimitLabels(entry.LowLabel().c_str(), entry.HighLabel().c_str());
	slider->SetHashMarkCount(5);
	slider->SetHashMarks(B_HASH_MARKS_TOP);
	slider->ResizeToPreferred();
	fSlider = AdoptChild(this, slider);

	ResizeTo(Bounds().Width(), fSlider->Frame().bottom + 8);
}

ConfigView::~ConfigView() = default;

void ConfigView::AttachedToWindow()
{
	// A view has a looper only once it is in a window, so the target is set here, not in the
	// constructor.
	fSlider->SetTarget(this);
}

void ConfigView::MessageReceived(BMessage* message)
{
	if (message != nullptr && message->what == kMsgAlphaThreshold)
		alphaThreshold.store(fSlider->Value(), std::memory_order_relaxed);
}
