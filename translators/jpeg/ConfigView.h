// The JPEG add-on's settings panel: title, version line and notice, the
// "quality" slider (1 to 100), and check boxes for progressive output, full
// colour resolution (4:4:4) and keeping the stored orientation. Building it
// makes the add-on's record the one the ioExtension message gives (see
// LookupJpegSettings); each control's message changes its field there.
// Nothing is written to a file.
#ifndef JPEG_CONFIG_VIEW_H
#define JPEG_CONFIG_VIEW_H

#include "CheckBox.h"
#include "Slider.h"
#include "View.h"

constexpr uint32 kMsgQuality = FourCC("QUAL");
constexpr uint32 kMsgProgressive = FourCC("PROG");
constexpr uint32 kMsgFullChroma = FourCC("C444");
constexpr uint32 kMsgKeepOrientation = FourCC("ORNT");

class ConfigView : public BView {
public:
	// Builds the panel. May throw std::bad_alloc; what was built is then
	// freed (MakeConfig turns that into B_NO_MEMORY).
	explicit ConfigView(const BMessage* ioExtension);
	~ConfigView() override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;

private:
	BSlider* fQuality = nullptr;
	BCheckBox* fProgressive = nullptr;
	BCheckBox* fFullChroma = nullptr;
	BCheckBox* fKeepOrientation = nullptr;
};

#endif
