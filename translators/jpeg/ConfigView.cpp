/*
 * Builds the JPEG settings panel and carries every change of its controls into the stored
 * settings. The constructor takes the settings from the message, stores them and stacks the
 * controls downwards, each placed from the frame of the one before. Once the view is in a window
 * the controls send their messages to it, and each message updates one field of the current
 * settings.
 */
#include "ConfigView.h"

#include <memory>

#include "JpegSettingsTable.h"
#include "JpegVersion.h"
#include "PanelHeading.h"
#include "PanelWidth.h"

namespace {

constexpr uint32 kFollowLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;

// A check box under rect, labelled from the settings table.
std::unique_ptr<BCheckBox> MakeCheckBox(BRect rect, const char* name, const char* key, uint32 what,
	bool on)
{
	// The key selects the label; name is only the view's name. Resizing comes after the label is
	// set, since the caller places the next control from this box's final frame.
	std::unique_ptr<BCheckBox> box(new BCheckBox(rect, name, JpegSetting(key).panel.label,
		new BMessage(what), kFollowLeftTop, B_WILL_DRAW | B_NAVIGABLE));
	box->SetValue(on ? B_CONTROL_ON : B_CONTROL_OFF);
	box->ResizeToPreferred();
	return box;
}

}  // namespace

ConfigView::ConfigView(const BMessage* ioExtension) :
	BView(BRect(0, 0, 200, 300), "JPEG Translator", B_FOLLOW_NONE, B_WILL_DRAW)
{
	BRect rect = AddPanelHeading(this, Bounds().InsetByCopy(8, 8), "JPEG Translator",
		JPEG_VERSION_LINE, HeadingStacking::kTakeBottom);

	// A quality outside 1..100 in the message is not taken: translations
	// would refuse it, so the panel keeps the quality it had.
	JpegSettings settings = LookupJpegSettings(ioExtension);
	if (!JpegSetting("quality").InRange(settings.quality))
		settings.quality = CurrentJpegSettings().quality;
	// Stored even if the user touches nothing: MessageReceived starts from the current settings,
	// so without this the first click would bring back older values for the other fields.
	StoreJpegSettings(settings);

	rect.OffsetBy(0, 10);

	// The label and the slider's ends come from the settings table.
	const SettingEntry<JpegSettings>& quality = JpegSetting("quality");
	std::unique_ptr<BSlider> slider(new BSlider(rect, quality.key, quality.panel.label,
		new BMessage(kMsgQuality), quality.SliderLow(), quality.SliderHigh(), B_TRIANGLE_THUMB,
		kFollowLeftTop, B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS));
	slider->SetValue(settings.quality);
	slider->SetLimitLabels(quality.LowLabel().c_str(), quality.HighLabel().c_str());
	slider->SetHashMarkCount(10);
	slider->SetHashMarks(B_HASH_MARKS_TOP);
	slider->ResizeToPreferred();
	fQuality = AdoptChild(this, slider);
	rect = fQuality->Frame();
	// Height() is bottom minus top, so the next control starts 5 below this one: a frame from 60
	// to 100 puts the next top at 105.
	rect.OffsetBy(0, rect.Height() + 5);

	std::unique_ptr<BCheckBox> progressive = MakeCheckBox(rect, "progressive", "progressive",
		kMsgProgressive, settings.progressive != 0);
	fProgressive = AdoptChild(this, progressive);
	rect = fProgressive->Frame();
	rect.OffsetBy(0, rect.Height() + 5);

	// Checked means 4:4:4, unchecked 4:2:0.
	std::unique_ptr<BCheckBox> fullChroma = MakeCheckBox(rect, "subsampling", "subsampling",
		kMsgFullChroma, settings.subsampling == kSubsampling444);
	fFullChroma = AdoptChild(this, fullChroma);
	rect = fFullChroma->Frame();
	rect.OffsetBy(0, rect.Height() + 5);

	std::unique_ptr<BCheckBox> keep = MakeCheckBox(rect, "orientation", "orientation",
		kMsgKeepOrientation, settings.orientation == kOrientationKeep);
	fKeepOrientation = AdoptChild(this, keep);

	// The height can only be set once the last check box has its final frame; the 8 matches the
	// inset at the top.
	ResizeTo(Bounds().Width(), fKeepOrientation->Frame().bottom + 8);
	FitPanelWidth(this, {fQuality});
}

ConfigView::~ConfigView() = default;

void ConfigView::AttachedToWindow()
{
	// Targets are set here and not in the constructor, because a handler can be a target only once
	// it belongs to a looper, which for a view is its window.
	fQuality->SetTarget(this);
	fProgressive->SetTarget(this);
	fFullChroma->SetTarget(this);
	fKeepOrientation->SetTarget(this);
}

void ConfigView::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	JpegSettings settings = CurrentJpegSettings();
	switch (message->what) {
		// The new value is read from the control itself, not from the message, which only says
		// which control changed.
		case kMsgQuality: settings.quality = fQuality->Value(); break;
		case kMsgProgressive: settings.progressive = fProgressive->Value() != 0 ? 1 : 0; break;
		case kMsgFullChroma:
			settings.subsampling = fFullChroma->Value() != 0 ? kSubsampling444 : kSubsampling420;
			break;
		case kMsgKeepOrientation:
			settings.orientation
				= fKeepOrientation->Value() != 0 ? kOrientationKeep : kOrientationApply;
			break;
		// Other messages leave before the store, so the settings are written only for a control's
		// change.
		default: return;
	}
	StoreJpegSettings(settings);
}
