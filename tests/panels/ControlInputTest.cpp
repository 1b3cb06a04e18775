// The controls as a user meets them, off screen: the display's messages
// (B_MOUSE_DOWN, B_KEY_DOWN, ...) posted to a window without a display and
// handled on its thread, and what the controls then draw.
#include <cairo.h>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <vector>

#include "AppDefs.h"
#include "CheckBox.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "RadioButton.h"
#include "Slider.h"
#include "TestFiles.h"
#include "TextControl.h"
#include "View.h"
#include "Window.h"

namespace {

// Counts the messages of each control that reach it.
class Counter : public BView {
public:
	Counter() :
		BView(BRect(0, 0, 399, 199), "counter", B_FOLLOW_NONE, B_WILL_DRAW)
	{
	}
	// Runs on the window's thread and passes nothing on to BView, so the list holds the messages
	// in their order of arrival.
	void MessageReceived(BMessage* message) override { codes.push_back(message->what); }
	// Written by the window's thread; Harness::Codes() takes the window's lock to read it.
	std::vector<uint32> codes;
};

// An off-screen window with the counter as its view; controls go into it.
class Harness {
public:
	Harness() :
		fWindow(new BWindow(BRect(0, 0, 399, 199), "input", B_OFFSCREEN_WINDOW)),
		fCounter(new Counter)
	{
		// The counter goes in before Run() starts the window's thread, so no lock is needed yet;
		// Add() comes later and needs one.
		fWindow->AddChild(fCounter);
		fWindow->Run();
	}
	~Harness() { fWindow->Quit(); }

	// Puts the control into the running window and hands it back for the test to query; the window
	// keeps it, so tests never delete it.
	template<typename T>
	T* Add(T* control)
	{
		fWindow->Lock();
		fCounter->AddChild(control);
		// A BMenuField is no BInvoker and gets no target here: a test with a menu has to point the
		// menu's items at the counter itself.
		if constexpr (std::is_base_of_v<BInvoker, T>)
			control->SetTarget(fCounter);
		fWindow->Unlock();
		return control;
	}

	// Takes window coordinates, cut to whole numbers. The counter fills the window from 0, 0, so
	// the frames given to the controls use the same ones. A move carries the pressed button and so
	// counts as dragging.
	void Mouse(uint32 what, float x, float y, int32 clicks = 1)
	{
		BMessage message(what);
		message.AddInt32("be:x", int32(x));
		message.AddInt32("be:y", int32(y));
		message.AddInt32("buttons", what == B_MOUSE_UP ? 0 : B_PRIMARY_MOUSE_BUTTON);
		message.AddInt32("clicks", clicks);
		message.AddInt32("modifiers", 0);
		_Post(message);
	}

	void Click(float x, float y)
	{
		Mouse(B_MOUSE_DOWN, x, y);
		Mouse(B_MOUSE_UP, x, y);
	}

	// Keys by the platform's codes or text; shift for Shift held.
	void Key(const std::string& bytes, bool shift = false)
	{
		BMessage message(B_KEY_DOWN);
		message.AddString("bytes", bytes.c_str());
		// The first byte as an unsigned value, so that codes above 127 would not turn negative.
		message.AddInt32("key", static_cast<unsigned char>(bytes[0]));
		message.AddInt32("modifiers", shift ? B_SHIFT_KEY : 0);
		_Post(message);
	}

	void Type(const std::string& text)
	{
		for (char c : text)
			Key(std::string(1, c));
	}

	// A copy taken under the lock. The list is never cleared, so it covers everything since the
	// harness was made.
	std::vector<uint32> Codes()
	{
		fWindow->Lock();
		std::vector<uint32> codes = fCounter->codes;
		fWindow->Unlock();
		return codes;
	}

	BWindow* Window() const { return fWindow; }

private:
	void _Post(const BMessage& message)
	{
		// The first Sync() waits for the input to be handled. That may make a control send its own
		// message to the counter, which the second one waits for; with only one, Codes() could
		// miss it.
		fWindow->PostMessage(&message);
		fWindow->Sync();
		fWindow->Sync();
	}

	BWindow* fWindow;
	Counter* fCounter;
};

// The platform's key codes as one-character strings, the form that Key() takes.
const std::string kTab(1, B_TAB);
const std::string kEnter(1, B_ENTER);
const std::string kBackspace(1, B_BACKSPACE);
const std::string kDelete(1, B_DELETE);
const std::string kHome(1, B_HOME);
const std::string kEnd(1, B_END);
const std::string kLeft(1, B_LEFT_ARROW);
const std::string kRight(1, B_RIGHT_ARROW);
const std::string kUp(1, B_UP_ARROW);
const std::string kDown(1, B_DOWN_ARROW);

TEST(ControlInput, TextControlEditsAndCommits)
{
	struct Case {
		const char* name;
		std::vector<std::pair<std::string, bool>> keys;  // after Tab selected all of "255"
		const char* text;
		// How many messages the counter must have received in the end.
		size_t commits;
	};
	// The less plain ones, traced: Home and Delete drop the "2" of "255"; End and Backspace leave
	// "25", and the digit makes "259"; Left moves the caret to the start, Shift-Right selects the
	// "2", and "7" replaces it, giving "755".
	const Case cases[] = {
		{"typing replaces the selection", {{"1", false}, {"2", false}, {kEnter, false}}, "12", 1},
		{"Backspace removes the selection", {{kBackspace, false}}, "", 0},
		{"Home then Delete", {{kHome, false}, {kDelete, false}}, "55", 0},
		{"End, Backspace, digit", {{kEnd, false}, {kBackspace, false}, {"9", false}}, "259", 0},
		{"Left collapses then Shift-Right selects one",
			{{kLeft, false}, {kRight, true}, {"7", false}}, "755", 0},
		{"Enter twice commits twice", {{kEnter, false}, {kEnter, false}}, "255", 2},
		{"Tab away after a change commits", {{"3", false}, {kTab, false}}, "3", 1},
		{"Tab away without a change says nothing", {{kTab, false}}, "255", 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// A new window for each case, so neither text nor messages carry over.
		Harness harness;
		auto* text = harness.Add(new BTextControl(BRect(10, 10, 110, 30), "g", "G:", "255",
			new BMessage(FourCC("CHRO"))));
		// Gives Tab another control to move to, for the cases that leave the field.
		harness.Add(new BCheckBox(BRect(10, 40, 110, 60), "next", "Next", nullptr));
		harness.Key(kTab);
		ASSERT_EQ(harness.Window()->CurrentFocus(), text);
		for (const auto& [key, shift] : c.keys)
			harness.Key(key, shift);
		harness.Window()->Lock();
		EXPECT_STREQ(text->Text(), c.text);
		harness.Window()->Unlock();
		EXPECT_EQ(harness.Codes().size(), c.commits);
	}
}

TEST(ControlInput, ClickPlacesTheCaretAndDoubleClickSelectsAll)
{
	Harness harness;
	auto* text = harness.Add(
		new BTextControl(BRect(10, 10, 110, 30), "g", "G:", "255", new BMessage(FourCC("CHRO"))));
	harness.Window()->Lock();
	// The window x where the digits start; the label takes the space up to the divider.
	float left = 10 + text->Divider() + 3;
	float digit = text->StringWidth("2");
	harness.Window()->Unlock();
	harness.Click(left + digit + 1, 20);  // between "2" and "55"
	int32 start = -1, end = -1;
	text->GetSelection(&start, &end);
	EXPECT_EQ(start, 1);
	EXPECT_EQ(end, 1);
	// Typed at the caret after the "2", this makes "2055", so selecting all below must span 0 to
	// 4.
	harness.Type("0");
	// The click count of 2 in the message is what makes it a double click; no single click comes
	// first.
	harness.Mouse(B_MOUSE_DOWN, left + 2, 20, 2);
	harness.Mouse(B_MOUSE_UP, left + 2, 20);
	text->GetSelection(&start, &end);
	EXPECT_EQ(start, 0);
	EXPECT_EQ(end, 4);
	EXPECT_STREQ(text->Text(), "2055");
}

TEST(ControlInput, CheckBoxAndRadioButtonsByMouseAndSpace)
{
	Harness harness;
	auto* box = harness.Add(
		new BCheckBox(BRect(10, 10, 110, 26), "box", "Box", new BMessage(FourCC("DTHR"))));
	auto* one = harness.Add(
		new BRadioButton(BRect(10, 40, 110, 56), "one", "One", new BMessage(FourCC("TRNS"))));
	auto* two = harness.Add(
		new BRadioButton(BRect(10, 60, 110, 76), "two", "Two", new BMessage(FourCC("TRNS"))));
	harness.Click(15, 18);
	EXPECT_EQ(box->Value(), B_CONTROL_ON);
	// Pressed inside, released outside: nothing.
	harness.Mouse(B_MOUSE_DOWN, 15, 18);
	harness.Mouse(B_MOUSE_MOVED, 200, 150);
	harness.Mouse(B_MOUSE_UP, 200, 150);
	EXPECT_EQ(box->Value(), B_CONTROL_ON);
	// This first Tab reaches the box although it was clicked before, so a click does not take the
	// focus.
	harness.Key(kTab);
	harness.Key(" ");
	EXPECT_EQ(box->Value(), B_CONTROL_OFF);

	harness.Click(15, 48);
	EXPECT_EQ(one->Value(), B_CONTROL_ON);
	harness.Click(15, 48);  // on already: says nothing
	// From the box, where the focus still is, to the first radio button and on to the second.
	harness.Key(kTab);
	harness.Key(kTab);  // two
	harness.Key(" ");
	EXPECT_EQ(two->Value(), B_CONTROL_ON);
	EXPECT_EQ(one->Value(), B_CONTROL_OFF);
	// In order: the box clicked, the box by Space, the first radio button clicked, the second by
	// Space. The release outside and the repeated click add nothing, nor does the first button
	// when the second turns it off.
	const std::vector<uint32> wanted
		= {FourCC("DTHR"), FourCC("DTHR"), FourCC("TRNS"), FourCC("TRNS")};
	EXPECT_EQ(harness.Codes(), wanted);
}

TEST(ControlInput, SliderByMouseAndKeys)
{
	Harness harness;
	auto* slider = harness.Add(new BSlider(BRect(10, 10, 265, 50), "threshold", nullptr,
		new BMessage(FourCC("ALPH")), 1, 255, B_TRIANGLE_THUMB));
	// The window's thread is already running, so changing the control from here needs the lock.
	harness.Window()->Lock();
	slider->SetValue(128);
	slider->SetHashMarks(B_HASH_MARKS_TOP);
	slider->ResizeToPreferred();
	harness.Window()->Unlock();
	harness.Click(10 + 255, 20);  // past the bar's end
	EXPECT_EQ(slider->Value(), 255);
	// The slider is at 255 already, so the press changes nothing. The drag then moves the value
	// before the button is released, and 0 lies left of the bar, so it stops at the minimum of 1.
	harness.Mouse(B_MOUSE_DOWN, 10 + 255, 20);
	harness.Mouse(B_MOUSE_MOVED, 0, 20);  // dragged past the start
	EXPECT_EQ(slider->Value(), 1);
	harness.Mouse(B_MOUSE_UP, 0, 20);
	EXPECT_EQ(harness.Codes().size(), 2u);  // one message per release on a new value
	harness.Key(kTab);
	struct Step {
		std::string key;
		int32 value;
	} const steps[] = {{kEnd, 255}, {kLeft, 254}, {kDown, 253}, {kUp, 254}, {kHome, 1},
		{std::string(1, B_PAGE_UP), 26}, {std::string(1, B_PAGE_DOWN), 1}, {kLeft, 1}};
	for (const Step& step : steps)
		harness.Key(step.key);
	// PageDown has brought the value back to 1, and the last Left cannot go below the minimum.
	EXPECT_EQ(slider->Value(), 1);
	// Each step that changed the value sent the message; Left at 1 did not.
	EXPECT_EQ(harness.Codes().size(), 2u + 7u);
}

TEST(ControlInput, MenuFieldPopsUpAndChooses)
{
	Harness harness;
	auto* menu = new BMenu("Palette");
	menu->SetRadioMode(true);
	menu->SetLabelFromMarked(true);
	// Each message code is the base plus the number of items so far, so the four labels get PALT,
	// PALU, PALV and PALW.
	for (const char* label : {"Web Safe", "Greyscale", "Optimized", "System"})
		menu->AddItem(
			new BMenuItem(label, new BMessage(FourCC("PALT") + uint32(menu->CountItems()))));
	menu->ItemAt(0)->SetMarked(true);
	auto* field = new BMenuField(BRect(10, 10, 200, 30), "palette", "Palette", menu);
	harness.Add(field);
	harness.Window()->Lock();
	// Add() sets no target for a menu field, so without this the choices would not reach the
	// counter.
	menu->SetTargetForItems(harness.Window()->FindView("counter"));
	field->ResizeToPreferred();
	BRect frame = field->Frame();
	harness.Window()->Unlock();

	// Near the right end, on the field itself and not on its label.
	harness.Click(frame.right - 8, frame.top + 5);
	ASSERT_EQ(harness.Window()->PopUp(), menu);
	BRect popUp = menu->Frame();
	// The height less 2 at the top and 2 at the bottom, shared by four items. Two and a half rows
	// down is then the middle of the third item, "Optimized".
	float row = (popUp.Height() - 4) / 4;
	harness.Click(popUp.left + 20, popUp.top + 2 + row * 2.5f);
	EXPECT_EQ(harness.Window()->PopUp(), nullptr);
	EXPECT_STREQ(field->FieldText(), "Optimized");

	harness.Key(kTab);
	harness.Key(" ");
	ASSERT_EQ(harness.Window()->PopUp(), menu);
	// Moves on from the marked "Optimized" to "System", which Enter then chooses.
	harness.Key(kDown);
	harness.Key(kEnter);
	EXPECT_STREQ(field->FieldText(), "System");
	// Opened again and left with Escape, which must close the menu without choosing.
	harness.Key(" ");
	harness.Key(std::string(1, B_ESCAPE));
	EXPECT_EQ(harness.Window()->PopUp(), nullptr);
	harness.Click(frame.right - 8, frame.top + 5);
	harness.Click(399, 199);  // a click elsewhere closes it
	EXPECT_EQ(harness.Window()->PopUp(), nullptr);
	EXPECT_STREQ(field->FieldText(), "System");
	// Items 2 and 3 of the menu; the two times it was closed without a choice send nothing.
	const std::vector<uint32> wanted = {FourCC("PALV"), FourCC("PALW")};
	EXPECT_EQ(harness.Codes(), wanted);
}

// The window's PNG as 0xRRGGBB pixels.
struct Picture {
	int width = 0;
	int height = 0;
	std::vector<uint32> pixels;
	// Pixels are stored row by row from the top; x and y must lie inside the picture.
	uint32 At(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

// Draws the view through a window of its own and reads the saved PNG back. The view goes with the
// window, so callers must take what they need from it, such as its frame, beforehand.
Picture Draw(BView* view, BRect frame)
{
	BWindow* window = new BWindow(frame, "draw", B_OFFSCREEN_WINDOW);
	window->AddChild(view);
	std::string path = MakeTempDir("control-look") + "/view.png";
	std::string error;
	EXPECT_EQ(window->SaveAsPng(path.c_str(), &error), B_OK) << error;
	window->Quit();
	Picture picture;
	cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
	picture.width = cairo_image_surface_get_width(surface);
	picture.height = cairo_image_surface_get_height(surface);
	const unsigned char* data = cairo_image_surface_get_data(surface);
	// Rows are found by cairo's stride, which may be wider than the pixels, and the mask drops the
	// top byte, which is no colour.
	for (int y = 0; y < picture.height; y++) {
		for (int x = 0; x < picture.width; x++)
			picture.pixels.push_back(reinterpret_cast<const uint32*>(
										 data + y * cairo_image_surface_get_stride(surface))[x]
				& 0xFFFFFF);
	}
	cairo_surface_destroy(surface);
	return picture;
}

// Pixels where blue clearly leads: the mark colour and its edges.
int MarkPixels(const Picture& picture)
{
	int count = 0;
	for (uint32 p : picture.pixels) {
		int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
		// Greys and black have equal channels and never count, so the outline and label in such
		// colours stay out of the sum.
		if (b > r + 60 && b > g + 30)
			count++;
	}
	return count;
}

TEST(ControlLook, CheckMarkGrowsWithTheFont)
{
	auto ink = [](float size, float* markSize) {
		auto* box = new BCheckBox(BRect(0, 0, 10, 10), "box", "", nullptr);
		BFont font;
		font.SetSize(size);
		box->SetFont(&font);
		box->SetValue(B_CONTROL_ON);
		// Comes after the font is set, so that the frame and the drawn picture have room for the
		// larger mark.
		box->ResizeToPreferred();
		*markSize = box->MarkSize();
		BRect frame = box->Frame();
		return MarkPixels(Draw(box, frame));
	};
	float small = 0, large = 0;
	int smallInk = ink(12, &small);
	int largeInk = ink(36, &large);
	// Also keeps the division below from dividing by zero.
	ASSERT_GT(smallInk, 0);
	// The tick is drawn in proportion to the mark: its ink grows with the
	// mark's area, not only with its length.
	double area = double(large * large) / double(small * small);
	// If the mark grows threefold with the font, its area grows ninefold and the ink must grow
	// more than 6.3 times; a tick that only got longer would reach about 3.
	EXPECT_GT(double(largeInk) / smallInk, 0.7 * area) << smallInk << " " << largeInk;
}

TEST(ControlLook, MenuTextLeavesTheArrowItsMargin)
{
	auto* menu = new BMenu("Palette");
	menu->SetLabelFromMarked(true);
	for (const char* label : {"Web Safe", "Optimized"})
		menu->AddItem(new BMenuItem(label, nullptr));
	// The field shows the marked item's label, so "Optimized" is the text measured here.
	menu->ItemAt(1)->SetMarked(true);
	auto* field = new BMenuField(BRect(0, 0, 10, 10), "palette", "Palette", menu);
	field->SetDivider(field->StringWidth("Palette") + 8);
	field->ResizeToPreferred();
	BRect frame = field->Frame();
	Picture picture = Draw(field, frame);
	// Columns inside the field (below and above its border) holding dark ink.
	auto dark = [&](int x) {
		for (int y = 3; y < picture.height - 3; y++) {
			if ((picture.At(x, y) & 0xFF) < 100)
				return true;
		}
		return false;
	};
	int arrowLeft = int(frame.Width()) - 12;
	// Confirms that the arrow really is where the next steps assume; otherwise the gap would be
	// measured from the wrong column.
	ASSERT_TRUE(dark(arrowLeft + 3));
	// Walks left from the column before the arrow to the first dark one, which is the text's right
	// end.
	int textRight = arrowLeft - 1;
	while (textRight > 0 && !dark(textRight))
		textRight--;
	// Counts the free columns between the two: with the arrow at 100 and the text ending at 94,
	// columns 95 to 99 are free, and those 5 are just enough.
	EXPECT_GE(arrowLeft - textRight - 1, 5) << "text ends at " << textRight;
}

}  // namespace

// cairo loads fontconfig's default configuration, which lives until the
// process ends and which LeakSanitizer cannot trace; it is no leak of ours.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CONTROL_TEST_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, Clang through the feature test above.
#define CONTROL_TEST_LEAK_CHECKED 1
#endif
#ifdef CONTROL_TEST_LEAK_CHECKED
// The sanitizer's runtime looks this hook up by its exact name, hence the C linkage. It leaves out
// leaks whose allocation stack passes through the named library; others are still reported.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}
#endif
