// The PNG add-on's settings panel: title, version line, notice and the
// "compression" slider (0 to 9). Building it settles compressionLevel from
// the ioExtension message; the slider's 'CMPR' message stores its value
// there. Nothing is written to a file.
#ifndef PNG_CONFIG_VIEW_H
#define PNG_CONFIG_VIEW_H

#include "Slider.h"
#include "View.h"

constexpr uint32 kMsgCompression = FourCC("CMPR");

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
