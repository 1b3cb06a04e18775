// The GIF add-on's settings panel: title, version line and notice, the
// palette menu, the interlace and dither check boxes, and the transparency
// box with its three modes, the chroma-key colour and the alpha threshold.
//
// Building the panel makes the loaded settings, with the ioExtension
// overrides, the shared settings record. Each message from a control then
// changes one field of the shared record and saves the record to the
// settings file, so the next translation and the next session both use it.
// The panel is laid out from the on-screen font's metrics and the controls'
// preferred sizes, so its final size depends on the fonts.
#ifndef GIF_CONFIG_VIEW_H
#define GIF_CONFIG_VIEW_H

#include "Box.h"
#include "CheckBox.h"
#include "GifSettingCodes.h"
#include "MenuField.h"
#include "RadioButton.h"
#include "Slider.h"
#include "TextControl.h"
#include "View.h"

// The codes of the controls' messages.
// 'PALT' + palette code: 'PALT', 'PALU', 'PALV', 'PALW', 'PALX' (Best).
constexpr uint32 kMsgPalette = FourCC("PALT");
constexpr uint32 kMsgDither = FourCC("DTHR");
constexpr uint32 kMsgInterlace = FourCC("INRL");
constexpr uint32 kMsgTransparency = FourCC("TRNS");
constexpr uint32 kMsgChromaKey = FourCC("CHRO");
constexpr uint32 kMsgThreshold = FourCC("ALPH");

class ConfigView : public BView {
public:
	// Builds the whole panel. May throw std::bad_alloc; what was built is then
	// freed (MakeConfig turns that into B_NO_MEMORY).
	explicit ConfigView(const BMessage* ioExtension);
	~ConfigView() override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;

private:
	BMenuField* fPaletteField = nullptr;
	BRadioButton* fTransparency[kTransparencyCount] = {};  // position = transparency code
	BSlider* fThreshold = nullptr;
	BCheckBox* fInterlaced = nullptr;
	BCheckBox* fDithered = nullptr;
	BTextControl* fChromaKey[3] = {};  // red, green, blue
};

// A chroma-key field's text as a colour component: leading blanks skipped,
// an optional sign, then decimal digits up to the first other character (0
// without digits); the low eight bits of the number. Exact for any length of
// digits, since only the value modulo 256 is kept.
uint8 ParseChromaComponent(const char* text);

#endif
