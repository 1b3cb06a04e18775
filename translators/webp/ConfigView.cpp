/*
 * Builds a column of controls from the settings table and keeps the add-on's current settings in
 * step with them. The constructor lays the message's values over the current settings, stores the
 * result and shows it in a menu and two sliders. Once the view is attached to a window the
 * controls send their messages to it, and MessageReceived then loads the current settings,
 * replaces one field and stores the set again.
 */
#include "ConfigView.h"

#include <memory>

#include "Menu.h"
#include "MenuItem.h"
#include "PanelHeading.h"
#include "PanelWidth.h"
#include "WebpSettings.h"
#include "WebpVersion.h"

namespace {

constexpr uint32 kFollowLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;

// A slider for one numeric setting, its label and ends from the table.
std::unique_ptr<BSlider> MakeSlider(BRect rect, const char* key, uint32 what, int32 value,
	int32 hashMarks)
{
	const SettingEntry<WebpSettings>& entry = WebpSetting(key);
	std::unique_ptr<BSlider> slider(new BSlider(rect, entry.key, entry.panel.label,
		new BMessage(what), entry.SliderLow(), entry.SliderHigh(), B_TRIANGLE_THUMB, kFollowLeftTop,
		B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS));
	slider->SetValue(value);
	slider->SetLimitLabels(entry.LowLabel().c_str(), entry.HighLabel().c_str());
	slider->SetHashMarkCount(hashMarks);
	slider->SetHashMarks(B_HASH_MARKS_TOP);
	slider->ResizeToPreferred();
	return slider;
}

}  // namespace

ConfigView::ConfigView(const BMessage* ioExtension) :
	BView(BRect(0, 0, 200, 300), "WebP Translator", B_FOLLOW_NONE, B_WILL_DRAW)
{
	BRect rect = AddPanelHeading(this, Bounds().InsetByCopy(8, 8), "WebP Translator",
		WEBP_VERSION_LINE, HeadingStacking::kTakeBottom);

	// Values out of range in the message are not taken: translations would
	// refuse them, so the panel keeps the settings it had.
	WebpSettings settings = LookupWebpSettings(ioExtension);
	// Must be read before the store below, which replaces these values.
	const WebpSettings before = CurrentWebpSettings();
	// The entry's number is a pointer to member, so only the offending field goes back; the
	// message's valid values stay.
	ForEachOutOfRange(WebpSettingsTable(), settings,
		[&](const SettingEntry<WebpSettings>& entry, int32) {
			settings.*entry.number = before.*entry.number;
		});
	StoreWebpSettings(settings);

	rect.OffsetBy(0, 10);
	const SettingEntry<WebpSettings>& coding = WebpSetting("lossless");
	std::unique_ptr<BMenu> menu(new BMenu(coding.panel.label, B_ITEMS_IN_COLUMN));
	menu->SetRadioMode(true);
	menu->SetLabelFromMarked(true);
	for (size_t value = 0; value < coding.panel.valueLabels.size(); value++) {
		// The message code carries the value: the item for 2 sends kMsgCoding + 2, and
		// MessageReceived subtracts kMsgCoding again.
		std::unique_ptr<BMenuItem> item(new BMenuItem(coding.panel.valueLabels[value],
			new BMessage(kMsgCoding + uint32(value))));
		// The menu owns the item only once AddItem succeeds; otherwise the unique_ptr still frees
		// it.
		if (menu->AddItem(item.get()))
			item.release();
	}
	// Items stand in the order of the setting's values, so the value is the index; ItemAt gives
	// null where there is no item.
	if (BMenuItem* item = menu->ItemAt(settings.lossless))
		item->SetMarked(true);
	std::unique_ptr<BMenuField> field(new BMenuField(rect, coding.key, coding.panel.label,
		menu.release(), kFollowLeftTop, B_WILL_DRAW | B_NAVIGABLE));
	field->SetDivider(field->StringWidth(coding.panel.label) + 8);
	field->ResizeToPreferred();
	fCoding = AdoptChild(this, field);
	// The real height is known only after ResizeToPreferred, so the next control's place is worked
	// out here.
	rect.OffsetBy(0, fCoding->Frame().Height() + 10);

	std::unique_ptr<BSlider> quality
		= MakeSlider(rect, "quality", kMsgQuality, settings.quality, 11);
	fQuality = AdoptChild(this, quality);
	rect.OffsetBy(0, fQuality->Frame().Height() + 10);

	std::unique_ptr<BSlider> method = MakeSlider(rect, "method", kMsgMethod, settings.method, 7);
	fMethod = AdoptChild(this, method);

	// The lowest control sets the panel's height.
	ResizeTo(Bounds().Width(), fMethod->Frame().bottom + 8);
	FitPanelWidth(this, {fQuality, fMethod});
}

ConfigView::~ConfigView() = default;

void ConfigView::AttachedToWindow()
{
	// Done here and not in the constructor, because a view has no looper to receive messages
	// through until it is in a window.
	fCoding->Menu()->SetTargetForItems(this);
	fQuality->SetTarget(this);
	fMethod->SetTarget(this);
}

void ConfigView::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	// Starting from the stored set keeps settings that have no control here, such as loop.
	WebpSettings settings = CurrentWebpSettings();
	if (message->what >= kMsgCoding && message->what <= kMsgCoding + uint32(kLosslessAuto))
		settings.lossless = int32(message->what - kMsgCoding);
	else if (message->what == kMsgQuality)
		settings.quality = fQuality->Value();
	else if (message->what == kMsgMethod)
		settings.method = fMethod->Value();
	else
		return;
	StoreWebpSettings(settings);
}
