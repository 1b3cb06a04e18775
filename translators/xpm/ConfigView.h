// The XPM add-on's settings panel: title, version line, notice and the
// "threshold" slider for the alpha threshold. Building it settles
// alphaThreshold from the ioExtension message; the slider's 'ALPH' message
// stores its value there. Nothing is written to a file.
#ifndef XPM_CONFIG_VIEW_H
#define XPM_CONFIG_VIEW_H

#include "Slider.h"
#include "View.h"

constexpr uint32 kMsgAlphaThreshold = FourCC("ALPH");

class ConfigView : public BView {
public:
	// Builds the panel. May throw std::bad_alloc; what was built is then
	// freed (MakeConfig turns that into B_NO_MEMORY).
	explicit ConfigView(const BMessage* ioExtension);
	~ConfigView() override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;

private:
	BSlider* fSlider = nullptr;
};

#endif
