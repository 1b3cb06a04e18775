#include "ConfigView.h"

#include <cstdio>
#include <memory>

#include "GifSettings.h"
#include "GifSettingsVocabulary.h"
#include "Menu.h"
#include "MenuItem.h"
#include "PanelHeading.h"

namespace {

constexpr uint32 kFollowLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;
constexpr const char* kChromaNames[] = {"r", "g", "b"};
constexpr const char* kChromaLabels[] = {"R:", "G:", "B:"};

// The ascent plus the descent of the on-screen plain font.
float PlainFontHeight()
{
	BFont font;
	GetOurOnScreenPlainFont(&font);
	font_height height;
	font.GetHeight(&height);
	return height.ascent + height.descent;
}

}  // namespace

uint8 ParseChromaComponent(const char* text)
{
	if (text == nullptr)
		return 0;
	while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f'
		|| *text == '\v')
		text++;
	bool negative = false;
	if (*text == '+' || *text == '-')
		negative = *text++ == '-';
	// Unsigned arithmetic wraps modulo 2^32, which keeps the value modulo 256.
	uint32 value = 0;
	for (; *text >= '0' && *text <= '9'; text++)
		value = value * 10 + uint32(*text - '0');
	if (negative)
		value = 0u - value;
	return uint8(value & 0xff);
}

ConfigView::ConfigView(const BMessage* ioExtension) :
	BView(BRect(0, 0, 200, 300), "GIF Translator", B_FOLLOW_NONE, B_WILL_DRAW)
{
	float fontHeight = PlainFontHeight();
	// The working rectangle takes each string view's frame in turn.
	BRect rect = AddPanelHeading(this, Bounds().InsetByCopy(8, 8), "GIF Translator", kPanelVersion,
		HeadingStacking::kTakeFrame);

	GifSettings settings;
	LoadSettings(&settings);
	ApplyExtensionSettings(ioExtension, &settings);
	ReplaceSharedSettings(settings);

	rect.bottom = rect.top + fontHeight + 10;

	// The labels and the slider's ends come from the settings table.
	const SettingEntry<GifCallSettings>& palette = GifSetting("palette");
	std::unique_ptr<BMenu> menu(new BMenu(palette.panel.label, B_ITEMS_IN_COLUMN));
	menu->SetRadioMode(true);
	menu->SetLabelFromMarked(true);
	for (uint32 code = 0; code < uint32(kPaletteCount); code++) {
		std::unique_ptr<BMenuItem> item(
			new BMenuItem(palette.panel.valueLabels[code], new BMessage(kMsgPalette + code)));
		if (menu->AddItem(item.get()))
			item.release();
	}
	// A palette outside 0..4 marks no item.
	if (BMenuItem* item = menu->ItemAt(settings.palette))
		item->SetMarked(true);
	std::unique_ptr<BMenuField> field(new BMenuField(rect, "palette", palette.panel.label,
		menu.release(), kFollowLeftTop, B_WILL_DRAW | B_NAVIGABLE));
	field->SetDivider(field->StringWidth(palette.panel.label) + 8);
	field->ResizeToPreferred();
	fPaletteField = AdoptChild(this, field);
	rect = fPaletteField->Frame();
	rect.OffsetBy(0, rect.Height() + 5);

	// The interlace option is shown above "Dither Colors", so every setting
	// of the record can be reached from the panel.
	std::unique_ptr<BCheckBox> interlaced(
		new BCheckBox(rect, "interlaced", GifSetting("interlace").panel.label,
			new BMessage(kMsgInterlace), kFollowLeftTop, B_WILL_DRAW | B_NAVIGABLE));
	interlaced->SetValue(settings.interlace != 0 ? B_CONTROL_ON : B_CONTROL_OFF);
	interlaced->ResizeToPreferred();
	rect = interlaced->Frame();
	fInterlaced = AdoptChild(this, interlaced);
	rect.OffsetBy(0, rect.Height() + 5);

	std::unique_ptr<BCheckBox> dithered(
		new BCheckBox(rect, "dithered", GifSetting("dither").panel.label, new BMessage(kMsgDither),
			kFollowLeftTop, B_WILL_DRAW | B_NAVIGABLE));
	dithered->SetValue(settings.dither != 0 ? B_CONTROL_ON : B_CONTROL_OFF);
	dithered->ResizeToPreferred();
	rect = dithered->Frame();
	fDithered = AdoptChild(this, dithered);
	rect.OffsetBy(0, rect.Height() + 5);

	// The box reaches to 8 inside the initial frame; it is fitted below.
	BRect boxRect(rect.left, rect.top, Bounds().right - 8, Bounds().bottom - 8);
	fontHeight = PlainFontHeight();
	std::unique_ptr<BBox> box(new BBox(boxRect, "box", kFollowLeftTop,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER));
	const SettingEntry<GifCallSettings>& transparency = GifSetting("transparency");
	box->SetLabel(transparency.panel.label);

	rect = box->Bounds().InsetByCopy(5, 5);
	rect.top += fontHeight;

	for (int32 position = 0; position < kTransparencyCount; position++) {
		const char* label = transparency.panel.valueLabels[position];
		std::unique_ptr<BRadioButton> radio(new BRadioButton(rect, label, label,
			new BMessage(kMsgTransparency), kFollowLeftTop, B_WILL_DRAW | B_NAVIGABLE));
		fTransparency[position] = AdoptChild(box.get(), radio);
		fTransparency[position]->ResizeToPreferred();
		rect = fTransparency[position]->Frame();

		if (Transparency(position) == Transparency::ChromaKey) {
			// The chroma-key fields follow "Chromakey" on its line, 2 higher.
			BRect field = rect;
			field.OffsetTo(rect.right + 5, rect.top);
			field.top -= 2;
			const uint8 components[]
				= {settings.chromakey.red, settings.chromakey.green, settings.chromakey.blue};
			for (int32 c = 0; c < 3; c++) {
				field.right = field.left + StringWidth(kChromaLabels[c]) + StringWidth("000") + 17;
				std::unique_ptr<BTextControl> text(
					new BTextControl(field, kChromaNames[c], kChromaLabels[c], "000",
						new BMessage(kMsgChromaKey), kFollowLeftTop, B_WILL_DRAW | B_NAVIGABLE));
				text->ResizeToPreferred();
				text->ResizeTo(field.Width(), text->Bounds().Height());
				text->SetDivider(text->StringWidth(kChromaLabels[c]) + 2);
				char number[8];
				snprintf(number, sizeof(number), "%d", int(components[c]));
				text->SetText(number);
				fChromaKey[c] = AdoptChild(box.get(), text);
				field = fChromaKey[c]->Frame();
				field.OffsetTo(field.right + 5, field.top);
			}
			// Widen the box so the row ends 10 inside it.
			if (field.left + 5 > box->Bounds().right)
				box->ResizeTo(field.left + 5, box->Bounds().Height());
		}
		rect.OffsetBy(0, rect.Height() + 5);
	}

	// The slider is indented under the radio buttons.
	rect.OffsetBy(9, 0);
	rect.right = box->Bounds().right - 5;
	const SettingEntry<GifCallSettings>& threshold = GifSetting("threshold");
	std::unique_ptr<BSlider> slider(new BSlider(rect, "threshold", threshold.panel.label,
		new BMessage(kMsgThreshold), threshold.SliderLow(), threshold.SliderHigh(),
		B_TRIANGLE_THUMB, kFollowLeftTop, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS));
	slider->SetValue(settings.threshold);
	slider->SetLimitLabels(threshold.LowLabel().c_str(), threshold.HighLabel().c_str());
	slider->SetHashMarkCount(5);
	slider->SetHashMarks(B_HASH_MARKS_TOP);
	slider->ResizeToPreferred();
	fThreshold = AdoptChild(box.get(), slider);
	rect = fThreshold->Frame();
	rect.OffsetBy(0, rect.Height() + 5);

	box->ResizeTo(box->Bounds().Width(), rect.top);

	// A transparency outside 0..2 turns on no radio button.
	if (IsKnownTransparency(settings.transparency))
		fTransparency[settings.transparency]->SetValue(B_CONTROL_ON);

	BRect boxFrame = box->Frame();
	AdoptChild(this, box);
	ResizeTo(boxFrame.right + 8, boxFrame.bottom + 8);
}

ConfigView::~ConfigView() = default;

// Targets are set here, once the view belongs to a window. Left alone, the controls would send
// their messages to the window, and MessageReceived would not see them.
void ConfigView::AttachedToWindow()
{
	fPaletteField->Menu()->SetTargetForItems(this);
	for (BRadioButton* radio : fTransparency)
		radio->SetTarget(this);
	fThreshold->SetTarget(this);
	fInterlaced->SetTarget(this);
	fDithered->SetTarget(this);
	for (BTextControl* text : fChromaKey)
		text->SetTarget(this);
}

void ConfigView::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	std::function<void(GifSettings&)> change;
	uint32 what = message->what;
	if (what >= kMsgPalette && what < kMsgPalette + uint32(kPaletteCount)) {
		int32 palette = int32(what - kMsgPalette);
		change = [palette](GifSettings& settings) { settings.palette = palette; };
	} else if (what == kMsgDither) {
		uint8 dither = fDithered->Value() != 0 ? 1 : 0;
		change = [dither](GifSettings& settings) { settings.dither = dither; };
	} else if (what == kMsgInterlace) {
		uint8 interlace = fInterlaced->Value() != 0 ? 1 : 0;
		change = [interlace](GifSettings& settings) { settings.interlace = interlace; };
	} else if (what == kMsgTransparency) {
		// The last button that is on wins; with none on, the mode stays.
		int32 mode = -1;
		for (int32 position = 0; position < kTransparencyCount; position++) {
			if (fTransparency[position]->Value() != 0)
				mode = position;
		}
		change = [mode](GifSettings& settings) {
			if (mode >= 0)
				settings.transparency = mode;
		};
	} else if (what == kMsgChromaKey) {
		uint8 red = ParseChromaComponent(fChromaKey[0]->Text());
		uint8 green = ParseChromaComponent(fChromaKey[1]->Text());
		uint8 blue = ParseChromaComponent(fChromaKey[2]->Text());
		change = [red, green, blue](GifSettings& settings) {
			settings.chromakey.red = red;
			settings.chromakey.green = green;
			settings.chromakey.blue = blue;
		};
	} else if (what == kMsgThreshold) {
		int32 threshold = fThreshold->Value();
		change = [threshold](GifSettings& settings) { settings.threshold = threshold; };
	} else {
		return;  // not ours; not passed on
	}
	// Saving after each change lets the choice outlast the add-on; a save
	// that fails leaves the choice in the shared record and is remembered
	// for a host that asks (GetConfigMessage with "problem:wanted").
	SaveSettings(ChangeSharedSettings(change));
}
