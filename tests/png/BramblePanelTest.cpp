// The PNG add-on's settings panel and the compression level it sets.
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "AddOnPanelTest.h"
#include "CompressionLevel.h"
#include "ConfigView.h"
#include "PanelTesting.h"
#include "Slider.h"
#include "StringView.h"
#include "TranslatorAddOn.h"

namespace {

// Builds the PNG add-on's settings view and checks both what it shows and how the shared
// compressionLevel follows it. A level comes in through the message given to Make or through the
// slider's own message, and LookupCompression reads it back as a translation would. Since
// compressionLevel outlives a single test, SetUp puts the default back before each one.
class BramblePanelTest : public AddOnPanelTest {
protected:
	void SetUp() override { compressionLevel = kDefaultCompression; }

	static BSlider* SliderOf(BView* view)
	{
		return dynamic_cast<BSlider*>(view->FindView("compression"));
	}
};

}  // namespace

TEST_F(BramblePanelTest, HeadingAndSlider)
{
	std::unique_ptr<BView> view = Make();
	EXPECT_STREQ(view->Name(), "PNG Translator");
	EXPECT_STREQ(dynamic_cast<BStringView*>(view->FindView("title"))->Text(), "PNG Translator");
	ASSERT_NE(view->FindView("info"), nullptr);
	ASSERT_NE(view->FindView("author"), nullptr);
	// The version line is this add-on's own, the one its info string
	// carries, not the GIF add-on's.
	const std::string version = dynamic_cast<BStringView*>(view->FindView("info"))->Text();
	EXPECT_EQ(version, "Version 1.0");
	EXPECT_NE(std::string(translatorInfo).find(" " + version + " "), std::string::npos)
		<< translatorInfo;
	BSlider* slider = SliderOf(view.get());
	ASSERT_NE(slider, nullptr);
	EXPECT_EQ(slider->Value(), 1);
	int32 low, high;
	slider->GetLimits(&low, &high);
	EXPECT_EQ(low, 0);
	EXPECT_EQ(high, 9);
	EXPECT_EQ(slider->Command(), FourCC("CMPR"));
	// Below the heading, inside the view.
	EXPECT_GT(slider->Frame().top, view->FindView("author")->Frame().bottom);
	EXPECT_FLOAT_EQ(view->Bounds().bottom, slider->Frame().bottom + 8);
}

TEST_F(BramblePanelTest, TheMessageSettlesTheLevel)
{
	// A level outside 0 to 9 is not clamped to the nearer end: 10 and -1 both give the default 1,
	// not 9 and 0.
	const struct {
		int32 given;
		int32 kept;
	} cases[] = {{9, 9}, {0, 0}, {10, 1}, {-1, 1}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.given);
		// Starting again from the default keeps the level of the case before from passing as this
		// one's result.
		compressionLevel = kDefaultCompression;
		BMessage message;
		message.AddInt32("compression", c.given);
		std::unique_ptr<BView> view = Make(&message);
		EXPECT_EQ(SliderOf(view.get())->Value(), c.kept);
		EXPECT_EQ(compressionLevel.load(), c.kept);
		EXPECT_EQ(LookupCompression(nullptr), c.kept);
	}
}

TEST_F(BramblePanelTest, TheSliderStoresItsValue)
{
	PanelWindow window(Make().release());
	BSlider* slider = SliderOf(window.View());
	EXPECT_EQ(slider->Target(), window.View());
	window.Act([&] {
		slider->SetValue(2);
		slider->Invoke();
	});
	EXPECT_EQ(compressionLevel.load(), 2);
	// A message with another code, though handled by the same view, must leave the stored level at
	// 2.
	window.Act([&] {
		BMessage other(FourCC("ALPH"));
		window.View()->MessageReceived(&other);
	});
	EXPECT_EQ(compressionLevel.load(), 2);
	// A translation's own "compression" wins for that call only.
	BMessage settings;
	settings.AddInt32("compression", 8);
	EXPECT_EQ(LookupCompression(&settings), 8);
	EXPECT_EQ(compressionLevel.load(), 2);
}
