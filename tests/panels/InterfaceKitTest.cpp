// The interface kit stand-in: fonts measured from DejaVu Sans, views and
// their tree, controls and their messages, the window's thread.
#include <atomic>
#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "Box.h"
#include "CheckBox.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PanelTesting.h"
#include "RadioButton.h"
#include "Slider.h"
#include "StringView.h"
#include "TextControl.h"
#include "Window.h"

namespace {

// Clears TRANSKIT_FONT_SIZE before and after each test, because most sizes expected below are
// those of the default 12 and a value left in the environment would carry into the next test.
class InterfaceKitTest : public testing::Test {
protected:
	void SetUp() override { SetOnScreenFontSize(0); }
	void TearDown() override { SetOnScreenFontSize(0); }
};

// cairo measures with the same font file, as the panel renderer draws it.
double CairoAdvance(const char* family, bool bold, double size, const char* text)
{
	// The 4 by 4 surface exists only so that a context can be made. Nothing is drawn on it, and
	// the measured advance does not depend on its size.
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
	cairo_t* cr = cairo_create(surface);
	cairo_font_options_t* options = cairo_font_options_create();
	// Hinting is turned off so that advances scale with the font size. Hinted metrics would be
	// rounded to whole pixels and could miss the 0.01 tolerance of the callers.
	cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
	cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
	cairo_set_font_options(cr, options);
	cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
		bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
	cairo_set_font_size(cr, size);
	cairo_text_extents_t extents;
	cairo_text_extents(cr, text, &extents);
	cairo_font_options_destroy(options);
	cairo_destroy(cr);
	cairo_surface_destroy(surface);
	return extents.x_advance;
}

TEST_F(InterfaceKitTest, OnScreenFontsAreDejaVuSansMeasuredFromTheFile)
{
	BFont plain;
	GetOurOnScreenPlainFont(&plain);
	font_family family;
	font_style style;
	plain.GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "DejaVu Sans");
	EXPECT_STREQ(style, "Book");
	EXPECT_EQ(plain.Size(), 12);
	font_height height;
	plain.GetHeight(&height);
	// DejaVu Sans: ascender 1901, descender -483 in 2048 units per em (the
	// fixed fallback proportions would give 9.12 and 2.88).
	EXPECT_NEAR(height.ascent, 1901.0 * 12 / 2048, 1e-3);
	// At size 12 the two come to about 11.14 above the baseline and 2.83 below it.
	EXPECT_NEAR(height.descent, 483.0 * 12 / 2048, 1e-3);
	EXPECT_GE(height.leading, 0);

	for (const char* text : {"Palette", "000", "Alpha Threshold", "\u00A9 2026"}) {
		EXPECT_NEAR(plain.StringWidth(text), CairoAdvance("DejaVu Sans", false, 12, text), 0.01)
			<< text;
	}
	EXPECT_FLOAT_EQ(plain.StringWidth("000"), 3 * plain.StringWidth("0"));
	EXPECT_EQ(plain.StringWidth(""), 0);

	BFont bold;
	GetOurOnScreenBoldFont(&bold);
	bold.GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(style, "Bold");
	EXPECT_NEAR(bold.StringWidth("GIF Translator"),
		CairoAdvance("DejaVu Sans", true, 12, "GIF Translator"), 0.01);
	EXPECT_GT(bold.StringWidth("GIF Translator"), plain.StringWidth("GIF Translator"));
}

TEST_F(InterfaceKitTest, FontSizeFollowsTheEnvironment)
{
	// Text that is not a number, an empty value and numbers too small or too large (2 and 500)
	// give 12. They are not clamped to the nearest size allowed.
	const struct {
		const char* value;
		float size;
	} cases[] = {{"20", 20}, {"7.5", 7.5f}, {"abc", 12}, {"2", 12}, {"500", 12}, {"", 12}};
	for (const auto& c : cases) {
		setenv("TRANSKIT_FONT_SIZE", c.value, 1);
		BFont font;
		EXPECT_EQ(font.Size(), c.size) << c.value;
	}
	setenv("TRANSKIT_FONT_SIZE", "24", 1);
	BFont plain, wide;
	// The size is taken when the font is fetched: wide keeps 24 after the variable is gone, while
	// plain, constructed under 24 as well, is fetched again at 12. Twice the size then gives twice
	// the width.
	GetOurOnScreenPlainFont(&wide);
	unsetenv("TRANSKIT_FONT_SIZE");
	GetOurOnScreenPlainFont(&plain);
	EXPECT_FLOAT_EQ(wide.StringWidth("Chromakey"), 2 * plain.StringWidth("Chromakey"));
}

TEST_F(InterfaceKitTest, PreferredSizesFollowTheFont)
{
	BView parent(BRect(0, 0, 300, 300), "parent", B_FOLLOW_NONE, 0);
	BFont font;
	font_height height;
	font.GetHeight(&height);
	// The expected sizes are built from the font's own measures. At 12 the ascent of about 11.14
	// gives a mark of 12, and with no leading the line would be 13.97 rounded up to 14.
	float line = std::ceil(height.ascent + height.descent + height.leading);
	float mark = std::ceil(height.ascent);
	auto width = [&](const char* text) { return std::ceil(font.StringWidth(text)); };
	float w, h;

	BStringView string(BRect(0, 0, 10, 10), "s", "Version 1.0");
	string.GetPreferredSize(&w, &h);
	EXPECT_EQ(w, width("Version 1.0"));
	EXPECT_EQ(h, line);

	BCheckBox check(BRect(0, 0, 10, 10), "c", "Dither Colors", nullptr);
	check.GetPreferredSize(&w, &h);
	EXPECT_EQ(w, mark + 6 + width("Dither Colors"));
	EXPECT_EQ(h, line + 2);

	BRadioButton radio(BRect(0, 0, 10, 10), "r", "None", nullptr);
	radio.GetPreferredSize(&w, &h);
	EXPECT_EQ(w, mark + 6 + width("None"));
	EXPECT_EQ(h, line + 2);

	BTextControl text(BRect(0, 0, 10, 10), "t", "R:", "000", nullptr);
	text.SetDivider(20);
	text.GetPreferredSize(&w, &h);
	// The divider is the width kept for the label, so "R:" itself adds nothing. Only the divider,
	// the text and 8 more count.
	EXPECT_EQ(w, 20 + width("000") + 8);
	EXPECT_EQ(h, line + 4);

	auto* menu = new BMenu("Palette");
	menu->AddItem(new BMenuItem("Web Safe", nullptr));
	menu->AddItem(new BMenuItem("Greyscale", nullptr));
	BMenuField field(BRect(0, 0, 10, 10), "m", "Palette", menu);
	field.SetDivider(40);
	// The field is as wide as its widest item needs, not as its name or a marked item needs. Here
	// Greyscale decides, not Web Safe.
	field.GetPreferredSize(&w, &h);
	EXPECT_EQ(w, 40 + width("Greyscale") + 24);  // margins and the arrow
	EXPECT_EQ(h, line + 6);

	BSlider slider(BRect(0, 0, 150, 10), "s", nullptr, nullptr, 1, 255, B_TRIANGLE_THUMB);
	slider.SetLimitLabels("1", "255");
	slider.SetHashMarks(B_HASH_MARKS_TOP);
	slider.GetPreferredSize(&w, &h);
	EXPECT_EQ(w, 150);  // keeps its width
	// At size 12 both sliders share 6 + 6 + 3 = 15. This one, with its triangle thumb, hash marks
	// and limit labels, adds 5 and a line; the labelled one below adds a line and 2.
	EXPECT_EQ(h, 5 + 6 + std::ceil(height.ascent / 2) + 3 + line);
	BSlider labelled(BRect(0, 0, 5, 10), "s", "Alpha Threshold", nullptr, 1, 255);
	labelled.GetPreferredSize(&w, &h);
	EXPECT_EQ(w, width("Alpha Threshold"));  // at least its label
	EXPECT_EQ(h, line + 2 + 6 + std::ceil(height.ascent / 2) + 3);
}

TEST_F(InterfaceKitTest, RadioButtonsExcludeTheirSiblingsOnly)
{
	// The buttons are made with new because a view deletes its children, so group and other
	// dispose of them when the test ends.
	BView group(BRect(0, 0, 100, 100), "group", B_FOLLOW_NONE, 0);
	BView other(BRect(0, 0, 100, 100), "other", B_FOLLOW_NONE, 0);
	BRadioButton* a = new BRadioButton(BRect(), "a", "a", nullptr);
	BRadioButton* b = new BRadioButton(BRect(), "b", "b", nullptr);
	BCheckBox* check = new BCheckBox(BRect(), "c", "c", nullptr);
	BRadioButton* elsewhere = new BRadioButton(BRect(), "e", "e", nullptr);
	group.AddChild(a);
	group.AddChild(check);
	group.AddChild(b);
	other.AddChild(elsewhere);
	// These two are turned on first, so that a radio button clearing more than its sibling radio
	// buttons would switch them off and fail the last two checks.
	check->SetValue(B_CONTROL_ON);
	elsewhere->SetValue(B_CONTROL_ON);
	a->SetValue(B_CONTROL_ON);
	EXPECT_EQ(a->Value(), B_CONTROL_ON);
	// The 7 is stored as B_CONTROL_ON, and turning b on is what turns a off.
	b->SetValue(7);
	EXPECT_EQ(b->Value(), B_CONTROL_ON);
	EXPECT_EQ(a->Value(), B_CONTROL_OFF);
	EXPECT_EQ(check->Value(), B_CONTROL_ON);
	EXPECT_EQ(elsewhere->Value(), B_CONTROL_ON);
}

TEST_F(InterfaceKitTest, MenusMarkOneItemInRadioModeAndFieldsShowIt)
{
	auto* menu = new BMenu("Palette");
	menu->SetRadioMode(true);
	menu->SetLabelFromMarked(true);
	for (const char* label : {"Web Safe", "Greyscale", "Optimized"})
		ASSERT_TRUE(menu->AddItem(new BMenuItem(label, new BMessage(FourCC("PALT")))));
	BMenuField field(BRect(0, 0, 100, 20), "palette", "Palette", menu);
	EXPECT_STREQ(field.FieldText(), "Palette");  // none marked: the menu's name
	// Item 0 is marked first so that marking item 2 has something to clear. The field then shows
	// the label of the one left marked.
	menu->ItemAt(0)->SetMarked(true);
	menu->ItemAt(2)->SetMarked(true);
	EXPECT_EQ(menu->FindMarkedIndex(), 2);
	EXPECT_FALSE(menu->ItemAt(0)->IsMarked());
	EXPECT_STREQ(field.FieldText(), "Optimized");
	EXPECT_EQ(menu->ItemAt(1)->Menu(), menu);
	EXPECT_FALSE(menu->AddItem(menu->ItemAt(1)));  // already in a menu

	BMenu plain("Options");
	BMenuItem* one = new BMenuItem("one", nullptr);
	BMenuItem* two = new BMenuItem("two", nullptr);
	plain.AddItem(one);
	plain.AddItem(two);
	one->SetMarked(true);
	two->SetMarked(true);
	EXPECT_TRUE(one->IsMarked());  // not radio mode: both stay marked
}

// Records where and what it was sent.
class Recorder : public BHandler {
public:
	Recorder() :
		BHandler("recorder")
	{
	}
	void MessageReceived(BMessage* message) override
	{
		what = message->what;
		thread = std::this_thread::get_id();
		count++;
	}
	std::atomic<uint32> what{0};
	// Not atomic, unlike the other two. Read it only once Act or Sync has waited for the window
	// thread to finish delivering.
	std::thread::id thread;
	std::atomic<int> count{0};
};

TEST_F(InterfaceKitTest, ControlsDeliverTheirMessagesOnTheWindowThread)
{
	auto* view = new BView(BRect(0, 0, 100, 100), "view", B_FOLLOW_NONE, 0);
	auto* check = new BCheckBox(BRect(), "check", "check", new BMessage(FourCC("DTHR")));
	view->AddChild(check);
	// Not in a window yet: nowhere to deliver.
	EXPECT_EQ(check->Invoke(), B_NO_INIT);

	// Declared before the window so that it is destroyed after it, when the window thread can no
	// longer deliver to it.
	Recorder recorder;
	PanelWindow window(view);
	window.Window()->AddHandler(&recorder);
	check->SetTarget(&recorder);
	EXPECT_EQ(check->Window(), window.Window());
	EXPECT_EQ(check->Looper(), window.Window());
	// The message is delivered after the action itself. Act waits for both, so the count can be
	// read straight afterwards.
	window.Act([&] { EXPECT_EQ(check->Invoke(), B_OK); });
	EXPECT_EQ(recorder.count.load(), 1);
	EXPECT_EQ(recorder.what.load(), FourCC("DTHR"));
	EXPECT_NE(recorder.thread, std::this_thread::get_id());

	// A message for a handler that has left the window is dropped.
	BMessage message(FourCC("LATE"));
	// The lock holds the window thread back, so the message is still queued when its handler is
	// removed. Without it the message could be delivered first and the count would be 2.
	window.Window()->Lock();
	EXPECT_EQ(window.Window()->PostMessage(&message, &recorder), B_OK);
	window.Window()->RemoveHandler(&recorder);
	window.Window()->Unlock();
	window.Window()->Sync();
	EXPECT_EQ(recorder.count.load(), 1);
	// With the handler already gone the post itself is refused, unlike the one above, which was
	// accepted and then dropped.
	EXPECT_EQ(window.Window()->PostMessage(&message, &recorder), B_BAD_VALUE);
}

// Appends its name to a shared log with + on attaching, - on detaching and ~ on destruction, so
// that one string shows the order of events across a tree. The log must outlive the views, since
// their destructors write to it.
class AttachLog : public BView {
public:
	AttachLog(const char* name, std::string* log) :
		BView(BRect(), name, B_FOLLOW_NONE, 0),
		fLog(log)
	{
	}
	~AttachLog() override { *fLog += std::string("~") + Name() + " "; }
	void AttachedToWindow() override { *fLog += std::string("+") + Name() + " "; }
	void DetachedFromWindow() override { *fLog += std::string("-") + Name() + " "; }

private:
	std::string* fLog;
};

TEST_F(InterfaceKitTest, ViewTreesAttachParentsFirstAndDeleteTheirChildren)
{
	std::string log;
	auto* parent = new AttachLog("parent", &log);
	auto* child = new AttachLog("child", &log);
	parent->AddChild(child);
	parent->AddChild(child);  // already a child: refused
	EXPECT_EQ(parent->CountChildren(), 1);
	EXPECT_EQ(child->Parent(), parent);
	EXPECT_EQ(parent->FindView("child"), child);
	{
		BWindow* window = new BWindow(BRect(0, 0, 50, 50), "w");
		window->AddChild(parent);
		EXPECT_EQ(log, "+parent +child ");
		auto* late = new AttachLog("late", &log);
		parent->AddChild(late);
		EXPECT_EQ(log, "+parent +child +late ");
		// A removed child belongs to the caller again, who has to delete it. Clearing the log
		// afterwards drops its entries, so the final check sees only what Quit does.
		EXPECT_TRUE(parent->RemoveChild(late));
		EXPECT_EQ(late->Window(), nullptr);
		delete late;
		log.clear();
		// Quit detaches the whole tree before it deletes the views, parents first both times. It
		// disposes of the window too, so no delete follows.
		window->Quit();
	}
	EXPECT_EQ(log, "-parent -child ~parent ~child ");
}

TEST_F(InterfaceKitTest, GeometryAndSliderLimits)
{
	BView view(BRect(10, 20, 110, 70), "v", B_FOLLOW_NONE, 0);
	// Width is right minus left, 110 - 10 = 100, and height is 70 - 20 = 50. Bounds puts that
	// extent at the origin.
	EXPECT_EQ(view.Bounds(), BRect(0, 0, 100, 50));
	view.MoveTo(5, 6);
	// The right edge becomes 5 + 100 + 10 = 115 and the bottom 6 + 50 - 10 = 46; the left top
	// corner stays where MoveTo put it.
	view.ResizeBy(10, -10);
	EXPECT_EQ(view.Frame(), BRect(5, 6, 115, 46));
	view.ResizeToPreferred();  // the base keeps its size
	EXPECT_EQ(view.Frame(), BRect(5, 6, 115, 46));

	BSlider slider(BRect(), "s", nullptr, nullptr, 1, 255);
	// A new slider starts at its minimum, and values just outside 1 to 255 are held at the nearer
	// limit.
	EXPECT_EQ(slider.Value(), 1);
	slider.SetValue(0);
	EXPECT_EQ(slider.Value(), 1);
	slider.SetValue(256);
	EXPECT_EQ(slider.Value(), 255);
	slider.SetValue(128);
	EXPECT_EQ(slider.Value(), 128);

	BBox box(BRect(0, 0, 50, 50), "box");
	EXPECT_EQ(box.Label(), nullptr);
	box.SetLabel("Transparency");
	EXPECT_STREQ(box.Label(), "Transparency");
	EXPECT_EQ(box.Border(), B_FANCY_BORDER);
	EXPECT_EQ(ui_color(B_PANEL_BACKGROUND_COLOR).alpha, 255);
	EXPECT_EQ(uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP), 0x1212u);
}

}  // namespace
