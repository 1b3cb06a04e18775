// The WebP add-on's settings panel: title, version line and notice, the
// coding menu (lossy, lossless, lossless up to 256 colours) and the quality
// and method sliders. Building it settles the add-on's settings from the
// ioExtension message (a value out of range there is not taken); each
// control's message then changes one setting. Nothing is written to a file.
#ifndef WEBP_CONFIG_VIEW_H
#define WEBP_CONFIG_VIEW_H

#include "MenuField.h"
#include "Slider.h"
#include "View.h"

// 'WLSY' + the "lossless" value: 'WLSY' lossy, 'WLSZ' lossless, 'WLS[' auto.
constexpr uint32 kMsgCoding = FourCC("WLSY");
constexpr uint32 kMsgQuality = FourCC("WQLT");
constexpr uint32 kMsgMethod = FourCC("WMTH");

class ConfigView : public BView {
public:
	// Builds the panel. May throw std::bad_alloc; what was built is then
	// freed (MakeConfig turns that into B_NO_MEMORY).
	explicit ConfigView(const BMessage* ioExtension);
	~ConfigView() override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;

private:
	BMenuField* fCoding = nullptr;
	BSlider* fQuality = nullptr;
	BSlider* fMethod = nullptr;
};

#endif
