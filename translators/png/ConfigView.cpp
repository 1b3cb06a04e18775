#include "ConfigView.h"

#include <memory>

#include "CompressionLevel.h"
#include "PanelHeading.h"
#include "PngSettingsTable.h"
#include "PngVersion.h"

ConfigView::ConfigView(const BMessage* ioExtension) :
	BView(BRect(0, 0, 200, 300), "PNG Translator", B_FOLLOW_NONE, B_WILL_DRAW)
{
	BRect rect = AddPanelHeading(this, Bounds().InsetByCopy(8, 8), "PNG Translator",
		PNG_VERSION_LINE, HeadingStacking::kTakeBottom);

	// A level outside 0..9 in the message is not taken: translations would
	// refuse it, so the panel keeps the level it had.
	int32 level = LookupCompression(ioExtension);
	if (!IsCompressionLevel(level))
		level = compressionLevel.load(std::memory_order_relaxed);
	compressionLevel.store(level, std::memory_order_relaxed);

	rect.OffsetBy(0, 10);

	// The label and the slider's ends come from the settings table.
	const SettingEntry<PngSettings>& entry = CompressionSetting();
	std::unique_ptr<BSlider> slider(new BSlider(rect, entry.key, entry.panel.label,
		new BMessage(kMsgCompression), entry.SliderLow(), entry.SliderHigh(), B_TRIANGLE_THUMB,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS));
	slider->SetValue(level);
	slider->SetLimitLabels(entry.LowLabel().c_str(), entry.HighLabel().c_str());
	slider->SetHashMarkCount(10);
	slider->SetHashMarks(B_HASH_MARKS_TOP);
	slider->ResizeToPreferred();
	fSlider = AdoptChild(this, slider);

	ResizeTo(Bounds().Width(), fSlider->Frame().bottom + 8);
}

ConfigView::~ConfigView() = default;

void ConfigView::AttachedToWindow()
{
	// Without a target of its own the slider would send its messages to the window, not to this
	// view.
	fSlider->SetTarget(this);
}

void ConfigView::MessageReceived(BMessage* message)
{
	if (message != nullptr && message->what == kMsgCompression)
		compressionLevel.store(fSlider->Value(), std::memory_order_relaxed);
}
