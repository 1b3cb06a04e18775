// The GIF add-on's settings panel: what it shows, what each control changes
// in the shared settings record (and the settings file), and its layout.
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

#include "Box.h"
#include "CheckBox.h"
#include "ConfigView.h"
#include "GifSettings.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PanelTesting.h"
#include "RadioButton.h"
#include "Slider.h"
#include "StringView.h"
#include "TestFiles.h"
#include "TextControl.h"
#include "TranslatorAddOn.h"
#include "TranslatorExtensions.h"

namespace {

// Gives each test its own starting point: a temporary settings directory, font size zero and a
// reset shared record. The tests compare three things that can differ: what the view shows, what
// the record in memory holds and what the settings file contains.
class WicketPanelTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The redirection comes first, so that nothing the test loads or saves afterwards uses the
		// settings directory that was set before.
		fSettingsFile = UseTemporarySettingsDirectory();
		SetOnScreenFontSize(0);
		// Drops only the record in memory. A settings file already written survives it and is read
		// by the next load, which TheSavedChoiceOutlastsTheAddOn relies on.
		ResetSettingsForTesting();
	}

	// The font size set by a test outlives its fixture object, so it is put back here even when an
	// assertion ended the test early.
	void TearDown() override { SetOnScreenFontSize(0); }

	// MakeConfig as a host calls it; the test owns the view.
	std::unique_ptr<BView> Make(BMessage* extension = nullptr, BRect* extent = nullptr)
	{
		BView* view = nullptr;
		BRect rect;
		// The rectangle is passed even when the caller wants no extent, because MakeConfig refuses
		// a null one. The checks are EXPECT, not ASSERT, since a fatal assertion can only be used
		// in a function returning void.
		EXPECT_EQ(MakeConfig(extension, &view, &rect), B_OK);
		EXPECT_NE(view, nullptr);
		if (extent != nullptr)
			*extent = rect;
		// A test that needs a window calls release() on this pointer and hands the view to
		// PanelWindow; otherwise the view is deleted when the test's pointer goes out of scope.
		return std::unique_ptr<BView>(view);
	}

	// Returns a copy of the record in memory, so a test can edit it as its expected value without
	// touching the shared one. It does not show what is on disk once the record has been loaded;
	// tests read the file for that.
	static GifSettings Shared()
	{
		GifSettings settings;
		LoadSettings(&settings);
		return settings;
	}

	// Path of the file a successful save writes. Tests take an empty read of it as proof that
	// nothing was saved.
	std::string fSettingsFile;
};

// Looks a view up by name at any depth, so the controls inside the box are found from the panel
// itself. A missing view and one of another type both give null and a recorded failure naming it;
// T may also be a base class such as BControl.
template<typename T>
T* Find(BView* root, const char* name)
{
	T* view = dynamic_cast<T*>(root->FindView(name));
	EXPECT_NE(view, nullptr) << name;
	return view;
}

// Compares raw bytes, padding included, which is also the form in which the record is held against
// the settings file.
bool SameRecord(const GifSettings& a, const GifSettings& b)
{
	return memcmp(&a, &b, sizeof(GifSettings)) == 0;
}

std::string Hex(const GifSettings& settings)
{
	std::string out;
	const uint8* bytes = reinterpret_cast<const uint8*>(&settings);
	// Room for two digits, the space and the terminating null: a byte of 255 becomes "ff ".
	char pair[4];
	for (size_t i = 0; i < sizeof(settings); i++) {
		snprintf(pair, sizeof(pair), "%02x ", bytes[i]);
		out += pair;
	}
	return out;
}

TEST_F(WicketPanelTest, ShowsTheDefaults)
{
	std::unique_ptr<BView> view = Make();
	BMenuField* palette = Find<BMenuField>(view.get(), "palette");
	// Fatal, because the lines below dereference the pointer.
	ASSERT_NE(palette, nullptr);
	EXPECT_EQ(palette->Menu()->FindMarkedIndex(), 0);
	EXPECT_STREQ(palette->FieldText(), "Web Safe");
	EXPECT_TRUE(palette->Menu()->IsRadioMode());
	EXPECT_EQ(Find<BCheckBox>(view.get(), "dithered")->Value(), 0);
	EXPECT_EQ(Find<BCheckBox>(view.get(), "interlaced")->Value(), 0);
	// The three radio buttons show one number of the record, so exactly one of them may be on
	// here.
	EXPECT_EQ(Find<BRadioButton>(view.get(), "None")->Value(), 0);
	EXPECT_EQ(Find<BRadioButton>(view.get(), "Chromakey")->Value(), 0);
	EXPECT_EQ(Find<BRadioButton>(view.get(), "Alpha Threshold")->Value(), B_CONTROL_ON);
	EXPECT_STREQ(Find<BTextControl>(view.get(), "r")->Text(), "0");
	EXPECT_STREQ(Find<BTextControl>(view.get(), "g")->Text(), "255");
	EXPECT_STREQ(Find<BTextControl>(view.get(), "b")->Text(), "255");
	BSlider* slider = Find<BSlider>(view.get(), "threshold");
	EXPECT_EQ(slider->Value(), 128);
	int32 minimum, maximum;
	// The lower limit is 1, so the slider cannot choose a threshold of 0;
	// OutOfRangeSettingsMarkNothing covers a record that holds one anyway.
	slider->GetLimits(&minimum, &maximum);
	EXPECT_EQ(minimum, 1);
	EXPECT_EQ(maximum, 255);
	EXPECT_STREQ(slider->MinLimitLabel(), "1");
	EXPECT_STREQ(slider->MaxLimitLabel(), "255");
	EXPECT_EQ(slider->HashMarkCount(), 5);
	EXPECT_EQ(slider->HashMarks(), B_HASH_MARKS_TOP);
	EXPECT_EQ(slider->Style(), B_TRIANGLE_THUMB);
	EXPECT_STREQ(Find<BStringView>(view.get(), "title")->Text(), "GIF Translator");
	EXPECT_STREQ(Find<BStringView>(view.get(), "info")->Text(), "Version 1.0 Apr 21 2003");
	EXPECT_STREQ(Find<BBox>(view.get(), "box")->Label(), "Transparency");
	EXPECT_STREQ(view->Name(), "GIF Translator");
}

TEST_F(WicketPanelTest, EveryControlTargetsTheViewOnceAttached)
{
	// The targets are checked inside a window because they are set on attachment. release() gives
	// up the test's ownership, so the view is not deleted twice.
	PanelWindow window(Make().release());
	BView* view = window.View();
	BMenu* menu = Find<BMenuField>(view, "palette")->Menu();
	for (int32 i = 0; i < menu->CountItems(); i++) {
		EXPECT_EQ(menu->ItemAt(i)->Target(), view);
		// The item's index is added to the base code, so the order of the menu is part of the
		// protocol: "Optimized", at index 2, sends PALT + 2 and ends up as palette 2 in the
		// record.
		EXPECT_EQ(menu->ItemAt(i)->Command(), FourCC("PALT") + uint32(i));
	}
	const struct {
		const char* name;
		// The three radio buttons share one code, as do the three colour fields, so the code alone
		// does not tell which of them was used.
		uint32 code;
	} controls[] = {{"None", FourCC("TRNS")}, {"Chromakey", FourCC("TRNS")},
		{"Alpha Threshold", FourCC("TRNS")}, {"threshold", FourCC("ALPH")},
		{"interlaced", FourCC("INRL")}, {"dithered", FourCC("DTHR")}, {"r", FourCC("CHRO")},
		{"g", FourCC("CHRO")}, {"b", FourCC("CHRO")}};
	for (const auto& control : controls) {
		BControl* found = Find<BControl>(view, control.name);
		ASSERT_NE(found, nullptr);
		EXPECT_EQ(found->Target(), view) << control.name;
		EXPECT_EQ(found->Command(), control.code) << control.name;
	}
}

// A user's action on one control, and the one field it must change.
struct ControlCase {
	const char* what;
	// Runs inside the window's Act and gets the panel's root view.
	std::function<void(BView*)> act;
	// Applies the same change by hand to a copy of the record taken before the action.
	std::function<void(GifSettings&)> expect;
};

TEST_F(WicketPanelTest, EachControlChangesExactlyItsFieldAndSavesTheRecord)
{
	const ControlCase cases[] = {
		{"Optimized",
			[](BView* v) {
				BMenuItem* item = Find<BMenuField>(v, "palette")->Menu()->FindItem("Optimized");
				// Marking the item only changes the menu; Invoke is what sends the message. The
				// cases below do the same with SetValue or SetText, so that the control already
				// shows its new state when the panel handles the message.
				item->SetMarked(true);
				item->Invoke();
			},
			[](GifSettings& s) { s.palette = 2; }},
		{"System",
			[](BView* v) {
				BMenuItem* item = Find<BMenuField>(v, "palette")->Menu()->FindItem("System");
				item->SetMarked(true);
				item->Invoke();
			},
			[](GifSettings& s) { s.palette = 3; }},
		{"dither on",
			[](BView* v) {
				BCheckBox* box = Find<BCheckBox>(v, "dithered");
				box->SetValue(B_CONTROL_ON);
				box->Invoke();
			},
			[](GifSettings& s) { s.dither = 1; }},
		{"interlace on",
			[](BView* v) {
				BCheckBox* box = Find<BCheckBox>(v, "interlaced");
				box->SetValue(B_CONTROL_ON);
				box->Invoke();
			},
			[](GifSettings& s) { s.interlace = 1; }},
		{"None",
			[](BView* v) {
				BRadioButton* radio = Find<BRadioButton>(v, "None");
				radio->SetValue(B_CONTROL_ON);
				radio->Invoke();
			},
			[](GifSettings& s) { s.transparency = 0; }},
		{"Chromakey",
			[](BView* v) {
				BRadioButton* radio = Find<BRadioButton>(v, "Chromakey");
				radio->SetValue(B_CONTROL_ON);
				radio->Invoke();
			},
			[](GifSettings& s) { s.transparency = 1; }},
		{"G: 12",
			[](BView* v) {
				BTextControl* text = Find<BTextControl>(v, "g");
				text->SetText("12");
				text->Invoke();
			},
			[](GifSettings& s) { s.chromakey.green = 12; }},
		{"slider 200",
			[](BView* v) {
				BSlider* slider = Find<BSlider>(v, "threshold");
				slider->SetValue(200);
				slider->Invoke();
			},
			[](GifSettings& s) { s.threshold = 200; }},
	};
	for (const ControlCase& c : cases) {
		SCOPED_TRACE(c.what);
		// The file saved by the previous case is still there, so the changes pile up: "System"
		// starts from the palette 2 that "Optimized" saved and moves it to 3.
		ResetSettingsForTesting();
		// A chroma-key alpha of 77 shows that no control touches it.
		BMessage extension;
		// Red, green, blue, alpha. The colour is the default one, and passing it in every round
		// also puts back a green changed by an earlier case.
		const uint8 key[4] = {0, 255, 255, 77};
		extension.AddData("chromakey", B_RGB_COLOR_TYPE, key, 4);
		PanelWindow window(Make(&extension).release());
		// Taken after the panel is built, so that it already contains the overrides and whatever
		// was loaded from the file. Any difference found later then comes from the control alone.
		GifSettings expected = Shared();
		c.expect(expected);
		window.Act([&] { c.act(window.View()); });
		GifSettings after = Shared();
		EXPECT_TRUE(SameRecord(after, expected)) << Hex(after) << "\nwanted " << Hex(expected);
		std::vector<uint8> file = ReadFileBytes(fSettingsFile);
		// Fatal, so that the comparison below cannot read past the end of a short file.
		ASSERT_EQ(file.size(), sizeof(GifSettings));
		EXPECT_EQ(memcmp(file.data(), &expected, sizeof(GifSettings)), 0);
	}
}

TEST_F(WicketPanelTest, ChromaKeyFieldsStoreTheLowEightBitsOfTheirNumbers)
{
	const struct {
		const char* text;
		// The number modulo 256: 300 is 256 + 44 and gives 44, -1 gives 255, and 511 gives 255.
		// Leading white space and a sign are accepted and trailing text is ignored, but "- 5" has
		// no digit right after its sign and counts as 0. The twenty nines give 255, as the largest
		// signed integer would, whose low eight bits are all set.
		uint8 stored;
	} cases[] = {{"abc", 0}, {"256", 0}, {"-1", 255}, {"300", 44}, {"12", 12}, {"  +7", 7},
		{"\t42xyz", 42}, {"", 0}, {"-", 0}, {"- 5", 0}, {"99999999999999999999", 255}, {"-256", 0},
		{"511", 255}};
	for (const auto& c : cases)
		EXPECT_EQ(ParseChromaComponent(c.text), c.stored) << '"' << c.text << '"';

	// Through the panel: the typed text stays in the field.
	PanelWindow window(Make().release());
	for (const char* text : {"abc", "256", "-1"}) {
		BTextControl* red = Find<BTextControl>(window.View(), "r");
		window.Act([&] {
			red->SetText(text);
			red->Invoke();
		});
		GifSettings settings = Shared();
		// The field and the record may disagree afterwards: "256" stays on show while the stored
		// red is 0. Green, blue and alpha must keep their defaults when only red is edited.
		EXPECT_EQ(settings.chromakey.red, ParseChromaComponent(text)) << text;
		EXPECT_EQ(settings.chromakey.green, 255);
		EXPECT_EQ(settings.chromakey.blue, 255);
		EXPECT_EQ(settings.chromakey.alpha, 0);
		EXPECT_STREQ(red->Text(), text);
	}
}

TEST_F(WicketPanelTest, OutOfRangeSettingsMarkNothing)
{
	BMessage extension;
	// The menu's items stand for 0 to 3, so 7 matches none of them.
	extension.AddInt32("palette", 7);
	extension.AddInt32("transparency", -1);
	extension.AddInt32("threshold", 0);
	std::unique_ptr<BView> view = Make(&extension);
	BMenuField* palette = Find<BMenuField>(view.get(), "palette");
	EXPECT_EQ(palette->Menu()->FindMarked(), nullptr);
	// With no item marked the field falls back to this word instead of an item's label.
	EXPECT_STREQ(palette->FieldText(), "Palette");
	for (const char* name : {"None", "Chromakey", "Alpha Threshold"})
		EXPECT_EQ(Find<BRadioButton>(view.get(), name)->Value(), 0) << name;
	// The slider shows its nearest limit; the record keeps the value.
	EXPECT_EQ(Find<BSlider>(view.get(), "threshold")->Value(), 1);
	GifSettings settings = Shared();
	// Building the panel must not write the slider's clamped value, or any other correction, back
	// into the record.
	EXPECT_EQ(settings.palette, 7);
	EXPECT_EQ(settings.transparency, -1);
	EXPECT_EQ(settings.threshold, 0);

	BMessage three;
	// The first value above "Alpha Threshold", which is 2, as -1 above is the first below "None",
	// which is 0. Both ends of the range are tried.
	three.AddInt32("transparency", 3);
	std::unique_ptr<BView> other = Make(&three);
	for (const char* name : {"None", "Chromakey", "Alpha Threshold"})
		EXPECT_EQ(Find<BRadioButton>(other.get(), name)->Value(), 0) << name;
}

TEST_F(WicketPanelTest, BuildingMakesTheOverridesTheSharedSettings)
{
	BMessage extension;
	extension.AddInt32("transparency", 1);
	extension.AddInt32("palette", 2);
	extension.AddBool("interlace", true);
	std::unique_ptr<BView> view = Make(&extension);
	EXPECT_EQ(Find<BRadioButton>(view.get(), "Chromakey")->Value(), B_CONTROL_ON);
	EXPECT_STREQ(Find<BMenuField>(view.get(), "palette")->FieldText(), "Optimized");
	EXPECT_EQ(Find<BCheckBox>(view.get(), "interlaced")->Value(), B_CONTROL_ON);
	// Read from the shared record, not the view, to show that the overrides reach the settings
	// themselves and are not just displayed.
	GifSettings settings = Shared();
	EXPECT_EQ(settings.transparency, 1);
	EXPECT_EQ(settings.palette, 2);
	EXPECT_EQ(settings.interlace, 1);
	// Building saves nothing; only the controls' changes do.
	EXPECT_TRUE(ReadFileBytes(fSettingsFile).empty());
}

TEST_F(WicketPanelTest, OtherMessagesChangeNothing)
{
	PanelWindow window(Make().release());
	GifSettings before = Shared();
	window.Act([&] {
		// Neither code belongs to a control of the panel; the second is the one a window gets when
		// asked to quit. They are handed straight to MessageReceived, so no control is involved.
		BMessage other(FourCC("GIF "));
		window.View()->MessageReceived(&other);
		BMessage quit(FourCC("_QRQ"));
		window.View()->MessageReceived(&quit);
	});
	EXPECT_TRUE(SameRecord(Shared(), before));
	// An unchanged record could still have been saved needlessly; the missing file rules that out.
	EXPECT_TRUE(ReadFileBytes(fSettingsFile).empty());
}

TEST_F(WicketPanelTest, SeveralViewsWriteOneRecord)
{
	PanelWindow first(Make().release());
	// Built before the first panel's change, so its own palette menu is out of date when it saves.
	// It must therefore alter just its one field in the shared record: writing back all it shows
	// would undo the first panel's palette 1.
	PanelWindow second(Make().release());
	first.Act([&] {
		BMenuItem* item = Find<BMenuField>(first.View(), "palette")->Menu()->FindItem("Greyscale");
		item->SetMarked(true);
		item->Invoke();
	});
	second.Act([&] {
		BCheckBox* box = Find<BCheckBox>(second.View(), "dithered");
		box->SetValue(B_CONTROL_ON);
		box->Invoke();
	});
	GifSettings settings = Shared();
	EXPECT_EQ(settings.palette, 1);
	EXPECT_EQ(settings.dither, 1);
	// A panel built later shows the record as it then stands.
	std::unique_ptr<BView> third = Make();
	EXPECT_STREQ(Find<BMenuField>(third.get(), "palette")->FieldText(), "Greyscale");
	EXPECT_EQ(Find<BCheckBox>(third.get(), "dithered")->Value(), B_CONTROL_ON);
}

TEST_F(WicketPanelTest, TheSavedChoiceOutlastsTheAddOn)
{
	{
		// The inner block ends the window's life before the record is reset, so no panel is open
		// across the simulated reload.
		PanelWindow window(Make().release());
		window.Act([&] {
			BRadioButton* radio = Find<BRadioButton>(window.View(), "None");
			radio->SetValue(B_CONTROL_ON);
			radio->Invoke();
		});
	}
	ResetSettingsForTesting();  // as if the add-on were loaded again
	// The default is "Alpha Threshold", not 0, so this value can only have come from the file.
	EXPECT_EQ(Shared().transparency, 0);
}

// What the add-on tells a host that asks why its settings were not saved.
std::string SaveProblem()
{
	BMessage question;
	question.AddBool(B_TRANSLATOR_EXT_PROBLEM_WANTED, true);
	EXPECT_EQ(GetConfigMessage(&question), B_OK);
	const char* text = nullptr;
	// An empty string means there is no problem to report. The text belongs to the message, and is
	// copied into the returned string before the message is destroyed.
	return question.FindString(B_TRANSLATOR_EXT_PROBLEM, &text) == B_OK ? text : "";
}

TEST_F(WicketPanelTest, AChoiceThatCannotBeSavedStaysInMemoryAndIsTold)
{
	// HOME names a directory that does not exist: nothing is created there,
	// the choice holds in the shared record and the add-on says why it is
	// not saved.
	std::string dir = MakeTempDir("unsaved");
	// Two levels are missing, "gone" and "home" within it, so a save that created parent
	// directories would leave a trace.
	std::string home = dir + "/gone/home";
	const char* oldHome = getenv("HOME");
	// Copied at once, because the pointer from getenv may no longer be valid after the setenv
	// below.
	std::string savedHome = oldHome != nullptr ? oldHome : "";
	setenv("HOME", home.c_str(), 1);
	// With this variable unset the settings path is built from HOME, as the ".config" in the
	// expected message shows.
	unsetenv("XDG_CONFIG_HOME");
	// No save has been tried yet, so there must be nothing to report.
	EXPECT_EQ(SaveProblem(), "");
	{
		PanelWindow window(Make().release());
		window.Act([&] {
			BCheckBox* box = Find<BCheckBox>(window.View(), "dithered");
			box->SetValue(B_CONTROL_ON);
			box->Invoke();
		});
	}
	struct stat info;
	// Looks at the outermost missing directory: if that does not exist, nothing below it does
	// either.
	EXPECT_NE(stat((dir + "/gone").c_str(), &info), 0);
	EXPECT_EQ(Shared().dither, 1);
	EXPECT_EQ(SaveProblem(),
		"could not save the settings in " + home + "/.config/transkit: " + home
			+ " does not exist");

	// The home appearing later, with a settings file of its own, does not
	// take the choice back: the record is the panel's.
	for (const std::string& part :
		{dir + "/gone", home, home + "/.config", home + "/.config/transkit"})
		ASSERT_EQ(mkdir(part.c_str(), 0700), 0) << part;
	GifSettings other;
	// Differs from the record's palette 0, so a load that went back to the file would show up
	// below.
	other.palette = 3;
	WriteFileBytes(home + "/.config/transkit/KX_Wicket",
		std::vector<uint8>(reinterpret_cast<const uint8*>(&other),
			reinterpret_cast<const uint8*>(&other) + sizeof(other)));
	EXPECT_EQ(Shared().dither, 1);
	EXPECT_EQ(Shared().palette, 0);

	// A save that succeeds forgets the problem; one the file refuses (a
	// directory in its place) is told, naming the file.
	EXPECT_EQ(SaveSettings(Shared()), B_OK);
	EXPECT_EQ(SaveProblem(), "");
	std::string blocked = dir + "/blocked";
	ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
	ASSERT_EQ(mkdir((blocked + "/transkit").c_str(), 0700), 0);
	// A directory bearing the settings file's name makes the write fail even though the directory
	// around it exists.
	ASSERT_EQ(mkdir((blocked + "/transkit/KX_Wicket").c_str(), 0700), 0);
	setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
	EXPECT_NE(SaveSettings(Shared()), B_OK);
	// rfind with position 0 matches only at the very start, so this is a prefix test. The system's
	// reason after the colon is left open.
	EXPECT_EQ(SaveProblem().rfind(
				  "could not save the settings in " + blocked + "/transkit/KX_Wicket: ", 0),
		0u)
		<< SaveProblem();
	setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(WicketPanelTest, ASaveOutOfMemoryThrowsNothing)
{
	// A save runs from the panel's controls on the host's window thread: out
	// of memory it fails with a status, and the record stays as it is.
	GifSettings settings = Shared();
	settings.dither = 1;
	// Puts the change in memory without saving it, so the file is still absent and any file found
	// later must come from the failing save.
	ReplaceSharedSettings(settings);
	status_t status = B_OK;
	// Zero allocations are allowed, so the very first one is refused. Only the save runs while
	// this is armed; the checks wait until it is disarmed, because they may allocate too.
	ArmAllocationFailure(0);
	EXPECT_NO_THROW(status = SaveSettings(settings));
	DisarmAllocationFailure();
	EXPECT_EQ(status, B_NO_MEMORY);
	EXPECT_TRUE(ReadFileBytes(fSettingsFile).empty());
	EXPECT_EQ(Shared().dither, 1);
}

// The layout's relations, for a small, the default and a wide font.
class WicketPanelLayoutTest : public WicketPanelTest, public testing::WithParamInterface<float> { };

TEST_P(WicketPanelLayoutTest, FollowsTheFontMetrics)
{
	// Set before the panel is built, because the sizes are worked out from the font during
	// building.
	SetOnScreenFontSize(GetParam());
	BRect extent;
	std::unique_ptr<BView> view = Make(nullptr, &extent);
	BView* v = view.get();
	BFont plain;
	GetOurOnScreenPlainFont(&plain);
	ASSERT_EQ(plain.Size(), GetParam());
	font_height height;
	plain.GetHeight(&height);
	// Leading is left out; the position of the first radio button below depends on this sum.
	float fontHeight = height.ascent + height.descent;

	// The extent is the view's final bounds.
	EXPECT_EQ(extent, view->Bounds());
	EXPECT_EQ(extent.LeftTop().x, 0);
	EXPECT_EQ(extent.LeftTop().y, 0);

	// The column: 8 in from the top left, each item 5 below the one before.
	const char* column[] = {"title", "info", "author", "palette", "interlaced", "dithered", "box"};
	// Holds the frame of the item above, so each top is checked against a measured bottom and no
	// font-dependent height is written into the test.
	BRect previous;
	for (size_t i = 0; i < std::size(column); i++) {
		BRect frame = v->FindView(column[i])->Frame();
		EXPECT_FLOAT_EQ(frame.left, 8) << column[i];
		if (i == 0)
			EXPECT_FLOAT_EQ(frame.top, 8);
		else
			EXPECT_FLOAT_EQ(frame.top, previous.bottom + 5) << column[i];
		previous = frame;
	}
	// Each string view and control took its preferred size.
	for (const char* name : {"title", "info", "author", "palette", "interlaced", "dithered"}) {
		BView* child = v->FindView(name);
		float width, height;
		child->GetPreferredSize(&width, &height);
		EXPECT_FLOAT_EQ(child->Frame().Width(), width) << name;
		EXPECT_FLOAT_EQ(child->Frame().Height(), height) << name;
	}
	BMenuField* palette = Find<BMenuField>(v, "palette");
	EXPECT_FLOAT_EQ(palette->Divider(), palette->StringWidth("Palette") + 8);

	BBox* box = Find<BBox>(v, "box");
	BRect none = v->FindView("None")->Frame();
	BRect chroma = v->FindView("Chromakey")->Frame();
	BRect alpha = v->FindView("Alpha Threshold")->Frame();
	EXPECT_FLOAT_EQ(none.left, 5);
	// Frames in here are relative to the box. One text height plus 5 keeps the first button clear
	// of the box's label.
	EXPECT_FLOAT_EQ(none.top, 5 + fontHeight);
	EXPECT_FLOAT_EQ(chroma.top, none.bottom + 5);
	EXPECT_FLOAT_EQ(alpha.top, chroma.bottom + 5);
	EXPECT_FLOAT_EQ(chroma.left, 5);
	EXPECT_FLOAT_EQ(alpha.left, 5);

	// The chroma-key row: after "Chromakey", 2 higher, 5 apart.
	float left = chroma.right + 5;
	const char* names[] = {"r", "g", "b"};
	const char* labels[] = {"R:", "G:", "B:"};
	for (int i = 0; i < 3; i++) {
		BTextControl* text = Find<BTextControl>(v, names[i]);
		BRect frame = text->Frame();
		EXPECT_FLOAT_EQ(frame.left, left) << names[i];
		EXPECT_FLOAT_EQ(frame.top, chroma.top - 2) << names[i];
		// The field is sized for its label and three digits, enough for the largest component,
		// 255, plus 17 for the space around them.
		EXPECT_FLOAT_EQ(frame.Width(), v->StringWidth(labels[i]) + v->StringWidth("000") + 17)
			<< names[i];
		float preferredHeight;
		text->GetPreferredSize(nullptr, &preferredHeight);
		EXPECT_FLOAT_EQ(frame.Height(), preferredHeight);
		EXPECT_FLOAT_EQ(text->Divider(), text->StringWidth(labels[i]) + 2);
		left = frame.right + 5;
	}
	// The box widens only when the row needs it, so that the blue field ends
	// 10 inside it; otherwise it keeps its 8 from the initial 200.
	BRect blue = v->FindView("b")->Frame();
	// The limit is 184. A blue field ending at 190 widens the box to 200; one ending at 170 would
	// need just 180, so the box stays at 184.
	if (blue.right + 10 > 192 - 8)
		EXPECT_FLOAT_EQ(box->Bounds().right, blue.right + 10);
	else
		EXPECT_FLOAT_EQ(box->Bounds().right, 192 - 8);

	// The slider: indented 9 under the radio buttons, 5 in from the box's
	// right, and the box ends 5 below it.
	BRect slider = v->FindView("threshold")->Frame();
	EXPECT_FLOAT_EQ(slider.left, alpha.left + 9);
	EXPECT_FLOAT_EQ(slider.top, alpha.bottom + 5);
	// Measured from the box's final right edge, so the slider has to be sized after any widening
	// for the colour row.
	EXPECT_FLOAT_EQ(slider.right, box->Bounds().right - 5);
	EXPECT_FLOAT_EQ(box->Bounds().bottom, slider.bottom + 5);

	// The view: the box plus 8 all round.
	EXPECT_FLOAT_EQ(view->Bounds().right, box->Frame().right + 8);
	// Holds together with the line above only if the box starts 8 from the left: 8 before it and 8
	// after it make the 16.
	EXPECT_FLOAT_EQ(view->Bounds().Width(), box->Bounds().Width() + 16);
	EXPECT_FLOAT_EQ(view->Bounds().bottom, box->Frame().bottom + 8);
}

// Each size runs as a test of its own, with its own SetUp and TearDown.
INSTANTIATE_TEST_SUITE_P(FontSizes, WicketPanelLayoutTest, testing::Values(6.0f, 12.0f, 20.0f));

TEST_F(WicketPanelTest, WideFontsWidenTheBox)
{
	SetOnScreenFontSize(20);
	std::unique_ptr<BView> view = Make();
	BBox* box = Find<BBox>(view.get(), "box");
	// The layout test accepts either width; this makes sure that the widened case really occurs at
	// size 20.
	EXPECT_GT(box->Bounds().right, 192 - 8);
	EXPECT_FLOAT_EQ(box->Bounds().right - view->FindView("b")->Frame().right, 10);
	EXPECT_FLOAT_EQ(view->Bounds().Width(), box->Bounds().Width() + 16);
}

TEST_F(WicketPanelTest, OutOfMemoryGivesNoViewAndLeaksNothing)
{
	// Refuse the first, second, ... allocation of the building until one
	// building succeeds: each refusal must end in B_NO_MEMORY with no view.
	size_t allowed = 0;
	for (;; allowed++) {
		// Every round starts without a loaded record, so loading it is also part of what gets
		// tried.
		ResetSettingsForTesting();
		// A marker that is never dereferenced: the pointer can only be null afterwards if
		// MakeConfig cleared it.
		BView* view = reinterpret_cast<BView*>(0x1);
		BRect extent;
		ArmAllocationFailure(allowed);
		status_t status = MakeConfig(nullptr, &view, &extent);
		DisarmAllocationFailure();
		// Nothing was refused, so this round had all the memory it needed: it must succeed, and
		// the loop ends.
		if (RefusedAllocations() == 0) {
			EXPECT_EQ(status, B_OK);
			ASSERT_NE(view, nullptr);
			delete view;
			break;
		}
		EXPECT_EQ(status, B_NO_MEMORY) << "after " << allowed << " allocations";
		EXPECT_EQ(view, nullptr);
		// Stops the loop if building never succeeds, instead of letting the test run forever.
		ASSERT_LT(allowed, 10000u);
	}
	EXPECT_GT(allowed, 10u);  // the panel does allocate, so failures were tried
}

TEST_F(WicketPanelTest, MakeConfigWithoutOutPointersIsRefused)
{
	BRect extent;
	BView* view = nullptr;
	// Each pointer is left out in turn while the other is valid, so both checks are exercised
	// separately.
	EXPECT_EQ(MakeConfig(nullptr, nullptr, &extent), B_BAD_VALUE);
	EXPECT_EQ(MakeConfig(nullptr, &view, nullptr), B_BAD_VALUE);
}

}  // namespace
