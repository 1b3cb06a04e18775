// The JPEG add-on's settings panel and the settings it sets.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AddOnPanelTest.h"
#include "BitmapStreamFormat.h"
#include "CheckBox.h"
#include "ConfigView.h"
#include "DataIO.h"
#include "JpegFormats.h"
#include "JpegSettings.h"
#include "PanelTesting.h"
#include "Slider.h"
#include "StringView.h"
#include "TranslatorAddOn.h"

namespace {

// Every test here starts from default settings and the default font size. Both are state shared by
// the whole process: a panel stores into the same settings that LookupJpegSettings(nullptr) and a
// translation without a message read, so one test's quality of 35 would otherwise be the next
// test's starting value.
class JuniperPanelTest : public AddOnPanelTest {
protected:
	void SetUp() override
	{
		// The size applies to fonts made from now on, so it has to be set before a test calls
		// Make.
		SetOnScreenFontSize(0);
		StoreJpegSettings(JpegSettings{});
	}

	void TearDown() override { SetOnScreenFontSize(0); }
};

// The JPEG that the add-on writes of a 48 x 32 gradient with extension's
// settings (null: none, the panel's settings alone).
std::vector<uint8> WriteJpeg(BMessage* extension)
{
	// The encoded header fills the first kBitmapHeaderSize bytes and the pixels are appended after
	// it, 48 * 32 * 4 = 6144 bytes. The first two samples of a pixel stay in range (47 * 5 = 235,
	// 31 * 8 = 248), while x * y reaches 1457 and wraps to 177, which puts hard edges into the
	// gradient.
	BitmapHeader header = MakeBitmapHeader(48, 32);
	std::vector<uint8> bits(kBitmapHeaderSize);
	EncodeBitmapHeader(header, bits.data());
	for (int y = 0; y < 32; y++) {
		for (int x = 0; x < 48; x++)
			bits.insert(bits.end(), {uint8(x * 5), uint8(y * 8), uint8(x * y), 255});
	}
	return TranslateStream(std::move(bits), extension, JPEG_TYPE);
}

}  // namespace

TEST_F(JuniperPanelTest, HeadingSliderAndBoxes)
{
	std::unique_ptr<BView> view = Make();
	EXPECT_STREQ(view->Name(), "JPEG Translator");
	const std::string version = Find<BStringView>(view.get(), "info")->Text();
	// The spaces on both sides make the version match as a whole word, so 1.2 would not be found
	// inside 11.2.
	EXPECT_NE(std::string(translatorInfo).find(" " + version + " "), std::string::npos);
	BSlider* slider = Find<BSlider>(view.get(), "quality");
	ASSERT_NE(slider, nullptr);
	EXPECT_EQ(slider->Value(), 90);
	int32 low, high;
	slider->GetLimits(&low, &high);
	EXPECT_EQ(low, 1);
	EXPECT_EQ(high, 100);
	// Holds the lower edge of the control checked last. After the loop it is the last box's, which
	// the final check needs.
	float bottom = slider->Frame().bottom;
	for (const char* name : {"progressive", "subsampling", "orientation"}) {
		SCOPED_TRACE(name);
		BCheckBox* box = Find<BCheckBox>(view.get(), name);
		ASSERT_NE(box, nullptr);
		EXPECT_EQ(box->Value(), B_CONTROL_OFF);
		// Stacked below each other, inside the view.
		EXPECT_GT(box->Frame().top, bottom);
		EXPECT_LE(box->Frame().right, view->Bounds().right);
		bottom = box->Frame().bottom;
	}
	// The panel ends 8 below its last control.
	EXPECT_FLOAT_EQ(view->Bounds().bottom, bottom + 8);
}

TEST_F(JuniperPanelTest, TheMessageSettlesTheControls)
{
	BMessage message;
	message.AddInt32("quality", 35);
	message.AddBool("progressive", true);
	message.AddInt32("subsampling", kSubsampling444);
	message.AddInt32("orientation", kOrientationKeep);
	std::unique_ptr<BView> view = Make(&message);
	EXPECT_EQ(Find<BSlider>(view.get(), "quality")->Value(), 35);
	for (const char* name : {"progressive", "subsampling", "orientation"})
		EXPECT_EQ(Find<BCheckBox>(view.get(), name)->Value(), B_CONTROL_ON) << name;
	// A null message reads the stored settings, so these checks show that making the panel stored
	// the message's values as well as showing them.
	JpegSettings settings = LookupJpegSettings(nullptr);
	EXPECT_EQ(settings.quality, 35);
	EXPECT_EQ(settings.progressive, 1);
	EXPECT_EQ(settings.subsampling, kSubsampling444);
	EXPECT_EQ(settings.orientation, kOrientationKeep);

	// A quality the writer would refuse is not taken.
	BMessage bad;
	// 0 lies below the slider's lower limit of 1. The panel keeps the 35 stored before and does
	// not fall back to the default 90.
	bad.AddInt32("quality", 0);
	view = Make(&bad);
	EXPECT_EQ(Find<BSlider>(view.get(), "quality")->Value(), 35);
	EXPECT_EQ(LookupJpegSettings(nullptr).quality, 35);
}

TEST_F(JuniperPanelTest, TheControlsStoreTheirValues)
{
	// The window owns the view from here on, hence release().
	PanelWindow window(Make().release());
	BSlider* slider = Find<BSlider>(window.View(), "quality");
	BCheckBox* progressive = Find<BCheckBox>(window.View(), "progressive");
	BCheckBox* chroma = Find<BCheckBox>(window.View(), "subsampling");
	BCheckBox* keep = Find<BCheckBox>(window.View(), "orientation");
	window.Act([&] {
		// SetValue changes the control and Invoke sends its message. Act returns after delivery,
		// so the settings can be read straight afterwards.
		slider->SetValue(55);
		slider->Invoke();
		progressive->SetValue(B_CONTROL_ON);
		progressive->Invoke();
		chroma->SetValue(B_CONTROL_ON);
		chroma->Invoke();
		keep->SetValue(B_CONTROL_ON);
		keep->Invoke();
	});
	JpegSettings settings = LookupJpegSettings(nullptr);
	EXPECT_EQ(settings.quality, 55);
	EXPECT_EQ(settings.progressive, 1);
	EXPECT_EQ(settings.subsampling, kSubsampling444);
	EXPECT_EQ(settings.orientation, kOrientationKeep);
	window.Act([&] {
		chroma->SetValue(B_CONTROL_OFF);
		chroma->Invoke();
	});
	EXPECT_EQ(LookupJpegSettings(nullptr).subsampling, kSubsampling420);
	// A translation's own quality wins for that call only.
	BMessage call;
	call.AddInt32("quality", 12);
	EXPECT_EQ(LookupJpegSettings(&call).quality, 12);
	EXPECT_EQ(LookupJpegSettings(nullptr).quality, 55);
}

TEST_F(JuniperPanelTest, TranslationsUseWhatTheControlsSet)
{
	// Written before the panel changes anything, since the settings it uses are shared.
	const std::vector<uint8> byDefault = WriteJpeg(nullptr);
	PanelWindow window(Make().release());
	BSlider* slider = Find<BSlider>(window.View(), "quality");
	BCheckBox* progressive = Find<BCheckBox>(window.View(), "progressive");
	window.Act([&] {
		slider->SetValue(40);
		slider->Invoke();
		progressive->SetValue(B_CONTROL_ON);
		progressive->Invoke();
	});
	// A translation without settings of its own writes what the same
	// settings given to the call write, and not the defaults' bytes.
	const std::vector<uint8> byPanel = WriteJpeg(nullptr);
	BMessage same;
	same.AddInt32("quality", 40);
	same.AddBool("progressive", true);
	// With the defaults stored again, only the message can account for the equal bytes.
	StoreJpegSettings(JpegSettings{});
	EXPECT_EQ(WriteJpeg(&same), byPanel);
	EXPECT_NE(byPanel, byDefault);
}

// At every font size each control lies whole inside the panel, 8 from its
// right edge, and the slider spans it.
class JuniperPanelLayoutTest : public JuniperPanelTest,
							   public testing::WithParamInterface<float> { };

TEST_P(JuniperPanelLayoutTest, EveryControlFitsThePanel)
{
	SetOnScreenFontSize(GetParam());
	std::unique_ptr<BView> view = Make();
	EXPECT_GE(view->Bounds().Width(), 200);
	for (const char* name :
		{"title", "info", "author", "quality", "progressive", "subsampling", "orientation"}) {
		BView* child = view->FindView(name);
		ASSERT_NE(child, nullptr) << name;
		EXPECT_LE(child->Frame().right, view->Bounds().right - 8) << name;
	}
	// The other controls may end further left, but the slider must reach the margin exactly.
	EXPECT_FLOAT_EQ(view->FindView("quality")->Frame().right, view->Bounds().right - 8);
}

INSTANTIATE_TEST_SUITE_P(FontSizes, JuniperPanelLayoutTest, testing::Values(8.0f, 12.0f, 20.0f));
