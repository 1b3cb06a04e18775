// The WebP add-on's settings panel, the settings it sets and the
// translations that use them.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "AddOnPanelTest.h"
#include "BitmapStreamFormat.h"
#include "ConfigView.h"
#include "DataIO.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PanelTesting.h"
#include "Slider.h"
#include "StringView.h"
#include "TranslatorAddOn.h"
#include "WebpFormats.h"
#include "WebpSettings.h"

namespace {

class WillowPanelTest : public AddOnPanelTest {
protected:
	void SetUp() override
	{
		SetOnScreenFontSize(0);
		StoreWebpSettings(WebpSettings{});
	}

	void TearDown() override { SetOnScreenFontSize(0); }
};

// A 64 x 64 bitmap stream of a smooth gradient: far more than 256
// colours, so "auto" codes it lossy and quality changes the bytes.
std::vector<uint8> Gradient()
{
	BitmapHeader header = MakeBitmapHeader(64, 64);
	std::vector<uint8> stream(sizeof(header));
	EncodeBitmapHeader(header, stream.data());
	for (int y = 0; y < 64; y++) {
		for (int x = 0; x < 64; x++)
			stream.insert(stream.end(), {uint8(x * 4), uint8(y * 4), uint8(x + y), 255});
	}
	return stream;
}

// The WebP that the add-on writes of the gradient with extension's
// settings (null: none, the panel's settings alone).
std::vector<uint8> WriteWebp(BMessage* extension)
{
	return TranslateStream(Gradient(), extension, WEBP_TYPE);
}

}  // namespace

TEST_F(WillowPanelTest, HeadingMenuAndSliders)
{
	std::unique_ptr<BView> view = Make();
	EXPECT_STREQ(view->Name(), "WebP Translator");
	EXPECT_STREQ(Find<BStringView>(view.get(), "title")->Text(), "WebP Translator");
	const std::string version = Find<BStringView>(view.get(), "info")->Text();
	EXPECT_NE(std::string(translatorInfo).find(" " + version + " "), std::string::npos);
	BMenuField* coding = Find<BMenuField>(view.get(), "lossless");
	ASSERT_NE(coding, nullptr);
	ASSERT_EQ(coding->Menu()->CountItems(), 3);
	EXPECT_STREQ(coding->Menu()->FindMarked()->Label(), "Lossless up to 256 colours");
	const struct {
		const char* name;
		int32 value, low, high;
	} sliders[] = {{"quality", 75, 0, 100}, {"method", 4, 0, 6}};
	float bottom = coding->Frame().bottom;
	for (const auto& s : sliders) {
		SCOPED_TRACE(s.name);
		BSlider* slider = Find<BSlider>(view.get(), s.name);
		ASSERT_NE(slider, nullptr);
		EXPECT_EQ(slider->Value(), s.value);
		int32 low, high;
		slider->GetLimits(&low, &high);
		EXPECT_EQ(low, s.low);
		EXPECT_EQ(high, s.high);
		EXPECT_GT(slider->Frame().top, bottom);
		bottom = slider->Frame().bottom;
	}
	EXPECT_FLOAT_EQ(view->Bounds().bottom, bottom + 8);
}

TEST_F(WillowPanelTest, TheMessageSettlesTheControls)
{
	BMessage message;
	message.AddInt32("lossless", kLossy);
	message.AddInt32("quality", 30);
	message.AddInt32("method", 6);
	std::unique_ptr<BView> view = Make(&message);
	EXPECT_STREQ(Find<BMenuField>(view.get(), "lossless")->Menu()->FindMarked()->Label(), "Lossy");
	EXPECT_EQ(Find<BSlider>(view.get(), "quality")->Value(), 30);
	EXPECT_EQ(Find<BSlider>(view.get(), "method")->Value(), 6);
	WebpSettings settings = CurrentWebpSettings();
	EXPECT_EQ(settings.lossless, kLossy);
	EXPECT_EQ(settings.quality, 30);
	EXPECT_EQ(settings.method, 6);

	// Values the writer would refuse are not taken; the others are.
	BMessage bad;
	bad.AddInt32("quality", 101);
	bad.AddInt32("method", 7);
	bad.AddInt32("lossless", kLossless);
	view = Make(&bad);
	EXPECT_EQ(Find<BSlider>(view.get(), "quality")->Value(), 30);
	EXPECT_EQ(Find<BSlider>(view.get(), "method")->Value(), 6);
	settings = CurrentWebpSettings();
	EXPECT_EQ(settings.quality, 30);
	EXPECT_EQ(settings.method, 6);
	EXPECT_EQ(settings.lossless, kLossless);
}

TEST_F(WillowPanelTest, TheControlsSetWhatTranslationsUse)
{
	const std::vector<uint8> byDefault = WriteWebp(nullptr);
	PanelWindow window(Make().release());
	BMenuField* coding = Find<BMenuField>(window.View(), "lossless");
	BSlider* quality = Find<BSlider>(window.View(), "quality");
	BSlider* method = Find<BSlider>(window.View(), "method");
	window.Act([&] {
		BMenuItem* lossless = coding->Menu()->ItemAt(kLossless);
		lossless->SetMarked(true);
		lossless->Invoke();
		quality->SetValue(20);
		quality->Invoke();
		method->SetValue(1);
		method->Invoke();
	});
	WebpSettings settings = CurrentWebpSettings();
	EXPECT_EQ(settings.lossless, kLossless);
	EXPECT_EQ(settings.quality, 20);
	EXPECT_EQ(settings.method, 1);
	// Other messages change nothing.
	window.Act([&] {
		BMessage other(FourCC("QUAL"));
		window.View()->MessageReceived(&other);
	});
	EXPECT_EQ(CurrentWebpSettings().quality, 20);

	// A translation without settings of its own writes what the same
	// settings given to the call write, and not what the defaults write.
	const std::vector<uint8> byPanel = WriteWebp(nullptr);
	BMessage same;
	same.AddInt32("lossless", kLossless);
	same.AddInt32("quality", 20);
	same.AddInt32("method", 1);
	StoreWebpSettings(WebpSettings{});
	EXPECT_EQ(byPanel, WriteWebp(&same));
	EXPECT_NE(byPanel, byDefault);
	// A call's own quality wins for that call only.
	BMessage call;
	call.AddInt32("quality", 5);
	EXPECT_EQ(LookupWebpSettings(&call).quality, 5);
	EXPECT_EQ(CurrentWebpSettings().quality, 75);
}

// At every font size each control lies whole inside the panel, 8 from its
// right edge: the coding menu shows its longest choice.
class WillowPanelLayoutTest : public WillowPanelTest, public testing::WithParamInterface<float> { };

TEST_P(WillowPanelLayoutTest, EveryControlFitsThePanel)
{
	SetOnScreenFontSize(GetParam());
	std::unique_ptr<BView> view = Make();
	EXPECT_GE(view->Bounds().Width(), 200);
	for (const char* name : {"title", "info", "author", "lossless", "quality", "method"}) {
		BView* child = view->FindView(name);
		ASSERT_NE(child, nullptr) << name;
		EXPECT_LE(child->Frame().right, view->Bounds().right - 8) << name;
		EXPECT_GE(child->Frame().left, 8) << name;
	}
	// The sliders span the panel's width.
	EXPECT_FLOAT_EQ(view->FindView("quality")->Frame().right, view->Bounds().right - 8);
	EXPECT_FLOAT_EQ(view->FindView("method")->Frame().right, view->Bounds().right - 8);
}

INSTANTIATE_TEST_SUITE_P(FontSizes, WillowPanelLayoutTest, testing::Values(8.0f, 12.0f, 20.0f));
