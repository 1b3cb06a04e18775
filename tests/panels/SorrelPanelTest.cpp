// The XPM add-on's settings panel and the alpha threshold it sets.
#include <gtest/gtest.h>
#include <memory>

#include "AlphaThreshold.h"
#include "ConfigView.h"
#include "PanelTesting.h"
#include "Slider.h"
#include "StringView.h"
#include "TranslatorAddOn.h"

namespace {

// Checks the panel that MakeConfig() builds and the global alphaThreshold behind it. The building
// settles the threshold from the message and shows it on the slider; the slider's message later
// writes it back. Because alphaThreshold and the font size are shared by the whole process,
// SetUp() puts both back before each test. Tests that invoke the slider hand the view to a
// PanelWindow, which delivers the message on its own thread.
class SorrelPanelTest : public testing::Test {
protected:
	void SetUp() override
	{
		SetOnScreenFontSize(0);
		alphaThreshold = 1;  // as the add-on is loaded
	}

	void TearDown() override { SetOnScreenFontSize(0); }

	// The caller becomes the view's owner; a test that needs a window passes it on with release(),
	// since PanelWindow owns its view. The checks are EXPECT because a fatal gtest assertion can't
	// be used in a function that returns a value.
	std::unique_ptr<BView> Make(BMessage* extension = nullptr, BRect* extent = nullptr)
	{
		BView* view = nullptr;
		BRect rect;
		EXPECT_EQ(MakeConfig(extension, &view, &rect), B_OK);
		EXPECT_NE(view, nullptr);
		if (extent != nullptr)
			*extent = rect;
		return std::unique_ptr<BView>(view);
	}

	static BSlider* SliderOf(BView* view)
	{
		return dynamic_cast<BSlider*>(view->FindView("threshold"));
	}
};

BMessage ThresholdMessage(int32 threshold)
{
	BMessage message;
	message.AddInt32("threshold", threshold);
	return message;
}

TEST_F(SorrelPanelTest, ShowsTheThresholdOfAFreshLoad)
{
	std::unique_ptr<BView> view = Make();
	BSlider* slider = SliderOf(view.get());
	ASSERT_NE(slider, nullptr);
	EXPECT_EQ(slider->Value(), 1);
	EXPECT_EQ(alphaThreshold.load(), 1);
	EXPECT_STREQ(slider->Label(), "Alpha Threshold");
	EXPECT_STREQ(slider->MinLimitLabel(), "1");
	EXPECT_STREQ(slider->MaxLimitLabel(), "255");
	EXPECT_EQ(slider->HashMarkCount(), 5);
	EXPECT_EQ(slider->HashMarks(), B_HASH_MARKS_TOP);
	EXPECT_EQ(slider->Style(), B_TRIANGLE_THUMB);
	EXPECT_EQ(slider->Command(), FourCC("ALPH"));
	EXPECT_STREQ(view->Name(), "XPM Translator");
	EXPECT_STREQ(dynamic_cast<BStringView*>(view->FindView("title"))->Text(), "XPM Translator");
}

TEST_F(SorrelPanelTest, TheMessageSettlesTheThreshold)
{
	// The slider is held to 1..255 but the global isn't: 300 shows as 255 while alphaThreshold
	// becomes 300.
	const struct {
		int32 given;
		int32 slider;
	} cases[] = {{200, 200}, {128, 128}, {0, 1}, {300, 255}, {-5, 1}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.given);
		alphaThreshold = 1;
		BMessage message = ThresholdMessage(c.given);
		std::unique_ptr<BView> view = Make(&message);
		EXPECT_EQ(SliderOf(view.get())->Value(), c.slider);
		// Stored unchanged, and used by every later translation.
		EXPECT_EQ(alphaThreshold.load(), c.given);
		EXPECT_EQ(LookupThreshold(nullptr), c.given);
	}
	// A mistyped value leaves the threshold.
	alphaThreshold = 42;
	BMessage mistyped;
	mistyped.AddBool("threshold", true);
	std::unique_ptr<BView> view = Make(&mistyped);
	EXPECT_EQ(alphaThreshold.load(), 42);
	EXPECT_EQ(SliderOf(view.get())->Value(), 42);
}

TEST_F(SorrelPanelTest, TheSliderStoresItsValue)
{
	PanelWindow window(Make().release());
	BSlider* slider = SliderOf(window.View());
	EXPECT_EQ(slider->Target(), window.View());
	// SetValue() moves the slider and Invoke() sends its message to the view. Act() returns once
	// that message is delivered, so the test's thread can read the global at once.
	window.Act([&] {
		slider->SetValue(128);
		slider->Invoke();
	});
	EXPECT_EQ(alphaThreshold.load(), 128);
	// Other messages are ignored.
	window.Act([&] {
		BMessage other(FourCC("PALT"));
		window.View()->MessageReceived(&other);
	});
	EXPECT_EQ(alphaThreshold.load(), 128);
}

TEST_F(SorrelPanelTest, SeveralViewsWriteOneThreshold)
{
	PanelWindow first(Make().release());
	PanelWindow second(Make().release());
	first.Act([&] {
		SliderOf(first.View())->SetValue(30);
		SliderOf(first.View())->Invoke();
	});
	EXPECT_EQ(alphaThreshold.load(), 30);
	second.Act([&] {
		SliderOf(second.View())->SetValue(90);
		SliderOf(second.View())->Invoke();
	});
	EXPECT_EQ(alphaThreshold.load(), 90);
}

class SorrelPanelLayoutTest : public SorrelPanelTest, public testing::WithParamInterface<float> { };

TEST_P(SorrelPanelLayoutTest, FollowsTheFontMetrics)
{
	SetOnScreenFontSize(GetParam());
	BRect extent;
	std::unique_ptr<BView> view = Make(nullptr, &extent);
	EXPECT_EQ(extent, view->Bounds());
	BRect previous;
	for (const char* name : {"title", "info", "author"}) {
		BView* child = view->FindView(name);
		BRect frame = child->Frame();
		EXPECT_FLOAT_EQ(frame.left, 8) << name;
		EXPECT_FLOAT_EQ(frame.top, name[0] == 't' ? 8 : previous.bottom + 5) << name;
		float width, height;
		child->GetPreferredSize(&width, &height);
		EXPECT_FLOAT_EQ(frame.Width(), width);
		EXPECT_FLOAT_EQ(frame.Height(), height);
		previous = frame;
	}
	BRect slider = view->FindView("threshold")->Frame();
	EXPECT_FLOAT_EQ(slider.left, 8);
	// The slider stands 10 further down than the usual gap of 5. Its right edge, 192, is the
	// view's width of 200 less the margin of 8.
	EXPECT_FLOAT_EQ(slider.top, previous.bottom + 5 + 10);
	EXPECT_FLOAT_EQ(slider.right, 192);
	float preferredHeight;
	view->FindView("threshold")->GetPreferredSize(nullptr, &preferredHeight);
	EXPECT_FLOAT_EQ(slider.Height(), preferredHeight);
	EXPECT_FLOAT_EQ(view->Bounds().Width(), 200);
	EXPECT_FLOAT_EQ(view->Bounds().bottom, slider.bottom + 8);
}

INSTANTIATE_TEST_SUITE_P(FontSizes, SorrelPanelLayoutTest, testing::Values(8.0f, 12.0f, 20.0f));

TEST_F(SorrelPanelTest, OutOfMemoryGivesNoViewAndLeaksNothing)
{
	size_t allowed = 0;
	for (;; allowed++) {
		// Not null at the start, so the null expected after a failure must come from MakeConfig().
		BView* view = reinterpret_cast<BView*>(0x1);
		BRect extent;
		ArmAllocationFailure(allowed);
		status_t status = MakeConfig(nullptr, &view, &extent);
		// Disarmed before the checks, which may allocate themselves; the count of refusals stays
		// readable until the next arming.
		DisarmAllocationFailure();
		// No refusal means that the building fitted in the allowance: if it takes 6 allocations,
		// rounds 0 to 5 must fail and round 6 ends the loop.
		if (RefusedAllocations() == 0) {
			EXPECT_EQ(status, B_OK);
			ASSERT_NE(view, nullptr);
			delete view;
			break;
		}
		EXPECT_EQ(status, B_NO_MEMORY) << "after " << allowed << " allocations";
		EXPECT_EQ(view, nullptr);
		ASSERT_LT(allowed, 10000u);
	}
	EXPECT_GT(allowed, 3u);
}

}  // namespace
