// transkit prefs: the add-ons' preferences in one window, as the platform's
// translator preferences show them: the loaded add-ons listed on the left
// (name, info, version), the selected add-on's settings panel on the right.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "AppDefs.h"
#include "Commands.h"
#include "OptionParser.h"
#include "PanelRenderer.h"
#include "PanelTree.h"
#include "RosterOptions.h"
#include "StatusName.h"
#include "UnsavedSettings.h"
#include "View.h"
#include "Window.h"

namespace {

// -j is --jobs wherever it is taken (convert): --json has no short form.
const std::vector<OptionDefinition> kOptions = {
	ADDON_OPTION,
	{.name = "json"},
	{.name = "help", .shortName = 'h'},
};

const std::string kUsage
	= "usage: transkit prefs [--addon A]... [--json]\n"
	  "Opens the add-ons' preferences window on the X display (DISPLAY): the loaded\n"
	  "add-ons on the left, the selected one's settings panel (MakeConfig) on the right.\n"
	  "Click an add-on, or give the list the focus (Tab) and use Up and Down, to show\n"
	  "its panel. With --json the window's view tree is printed as JSON lines when the\n"
	  "window opens. Runs until the window is closed.\n"
	+ OptionParser(kOptions).Help()
	+ "Exit status: 0 success, 1 failure, 2 usage error (also without a display).\n";

// Posted to the window by both a clicked row and the list's arrow keys, with the chosen row in the
// int32 field "index"; PrefsWindow::MessageReceived turns it into a call of _Select.
constexpr uint32 kMsgSelect = FourCC("PSEL");
// The info lines of the list wrap at this width; a longer word stays whole.
constexpr float kInfoWidth = 220;

// What RunPrefs gathers about one add-on before the window exists. It is copied into the row's
// view as well as kept by the window, so panel is a plain pointer: the copy in the row neither
// uses nor deletes it.
struct AddOnEntry {
	std::string name;
	std::string info;
	std::vector<std::string> infoLines;  // the info wrapped to the list's width
	std::string version;
	float height = 0;  // of its row in the list
	BView* panel = nullptr;  // owned by the window while shown, else by the list
};

// One add-on of the list: its name in bold, its info and version below.
class AddOnEntryView : public BView {
public:
	// The row keeps its own copy of entry. It must be created in list order, since index is what
	// it later posts to the window and what the window uses to find both the row and its panel.
	AddOnEntryView(BRect frame, const AddOnEntry& entry, int32 index, BHandler* window) :
		BView(frame, entry.name.c_str(), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
		fEntry(entry),
		fIndex(index),
		fWindow(window)
	{
		SetViewColor(rgb_color{255, 255, 255, 255});
	}

	void SetSelected(bool selected)
	{
		// An unchanged state costs no redraw. On a change the view colour is set before
		// Invalidate, so that the repaint fills the row with the new background and Draw picks the
		// matching text colour.
		if (fSelected != selected) {
			fSelected = selected;
			SetViewColor(selected ? rgb_color{38, 89, 191, 255} : rgb_color{255, 255, 255, 255});
			Invalidate();
		}
	}

	void Draw(BRect) override
	{
		font_height height;
		GetFontHeight(&height);
		// The same line step that RunPrefs computes for the row's height; if one formula changes,
		// the other must follow or the version line is cut off or leaves a gap.
		float line = std::ceil(height.ascent + height.descent + height.leading);
		rgb_color text = fSelected ? rgb_color{255, 255, 255, 255} : rgb_color{0, 0, 0, 255};
		SetHighColor(text);
		BFont bold;
		GetOurOnScreenBoldFont(&bold);
		// The plain font is saved before the bold one is set, so that it can be put back for the
		// info and version lines. Otherwise those would be drawn bold, wider than they were
		// measured.
		BFont plain = Font();
		SetFont(&bold);
		DrawString(fEntry.name.c_str(), BPoint(6, 3 + std::ceil(height.ascent)));
		SetFont(&plain);
		float y = 3 + std::ceil(height.ascent);
		for (const std::string& text : fEntry.infoLines) {
			y += line;
			DrawString(text.c_str(), BPoint(6, y));
		}
		DrawString(fEntry.version.c_str(), BPoint(6, y + line));
	}

	void MouseDown(BPoint) override
	{
		// The row does not select itself: it posts a message, and the window updates the old row,
		// the new row, the list and the panel together.
		BMessage message(kMsgSelect);
		message.AddInt32("index", fIndex);
		Looper()->PostMessage(&message, fWindow);
	}

	void Describe(BViewDescription* description) const override
	{
		using Value = BViewDescription::Value;
		description->SetLabel(Value::Text(fEntry.name.c_str()));
		description->SetValue(Value::Bool(fSelected));
		description->AddFact("info", Value::Text(fEntry.info.c_str()));
		description->AddFact("version", Value::Text(fEntry.version.c_str()));
		description->AddSummaryText(fEntry.name.c_str());
		description->AddSummaryWord(fSelected ? "selected" : "not selected");
	}

private:
	AddOnEntry fEntry;
	int32 fIndex;
	BHandler* fWindow;
	bool fSelected = false;
};

// The list: takes the focus and moves the selection with Up and Down.
class AddOnListView : public BView {
public:
	AddOnListView(BRect frame, BHandler* window) :
		BView(frame, "add-ons", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
		fWindow(window)
	{
		SetViewColor(rgb_color{255, 255, 255, 255});
	}

	void SetSelection(int32 index)
	{
		fSelection = index;
		Invalidate();
	}

	void Draw(BRect) override
	{
		// The frame's colour is the list's only sign of keyboard focus. The rows start one unit
		// inside the list, so they do not cover this outline.
		SetHighColor(IsFocus() ? keyboard_navigation_color() : rgb_color{115, 115, 115, 255});
		StrokeRect(Bounds());
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes == 1 && (bytes[0] == B_UP_ARROW || bytes[0] == B_DOWN_ARROW)) {
			// The list's children are exactly the rows, in index order, so CountChildren bounds
			// the selection. With 3 rows and fSelection 2, Down gives 3 and nothing is posted. The
			// key is still consumed at either end, while other keys go on to BView.
			int32 next = fSelection + (bytes[0] == B_UP_ARROW ? -1 : 1);
			if (next >= 0 && next < CountChildren()) {
				BMessage message(kMsgSelect);
				message.AddInt32("index", next);
				Looper()->PostMessage(&message, fWindow);
			}
			return;
		}
		BView::KeyDown(bytes, numBytes);
	}

private:
	BHandler* fWindow;
	int32 fSelection = 0;
};

// Holds the list and at most one settings panel on a common background view. The shown panel is a
// child of that background; the hidden ones hang on fEntries alone. _Select moves panels between
// the two states, and the destructor relies on fSelected telling them apart.
class PrefsWindow : public BWindow {
public:
	PrefsWindow(BRect frame, std::vector<AddOnEntry> entries, float listWidth) :
		BWindow(frame, "Translators"),
		fEntries(std::move(entries)),
		fListWidth(listWidth)
	{
		BView* background = new BView(Bounds(), "background", B_FOLLOW_NONE, B_WILL_DRAW);
		AddChild(background);
		float listHeight = 0;
		for (const AddOnEntry& entry : fEntries)
			listHeight += entry.height;
		// One unit is added on each side of the rows for the list's outline: rows run from 1 to
		// listWidth across, inside a view that spans 0 to listWidth + 1.
		fList = new AddOnListView(BRect(4, 4, 4 + listWidth + 1, 4 + listHeight + 1), this);
		background->AddChild(fList);
		float top = 1;
		for (size_t i = 0; i < fEntries.size(); i++) {
			// BRect edges are inclusive, hence the - 1: a first row of height 66 covers 1 to 66,
			// and the next one starts at 67 without overlap.
			BRect frame(1, top, listWidth, top + fEntries[i].height - 1);
			top += fEntries[i].height;
			auto* entry = new AddOnEntryView(frame, fEntries[i], int32(i), this);
			fList->AddChild(entry);
			fEntryViews.push_back(entry);
		}
		fBackground = background;
		// Comes last because _Select uses fBackground, fList and fEntryViews. fSelected is still
		// -1 here, so row 0 counts as a change and its panel is attached; with no entries the call
		// does nothing.
		_Select(0);
	}

	~PrefsWindow() override
	{
		// The panels not shown belong to the window's list of entries.
		for (size_t i = 0; i < fEntries.size(); i++) {
			// The selected panel is left out because it is a child of the background and is
			// deleted with the window's view tree; deleting it here too would free it twice.
			if (int32(i) != fSelected)
				delete fEntries[i].panel;
		}
	}

	void MessageReceived(BMessage* message) override
	{
		int32 index = 0;
		if (message->what == kMsgSelect && message->FindInt32("index", &index) == B_OK) {
			_Select(index);
			return;
		}
		BWindow::MessageReceived(message);
	}

private:
	void _Select(int32 index)
	{
		// Besides rejecting indexes out of range, this ignores a click on the row already
		// selected, which would otherwise detach and reattach its panel.
		if (index < 0 || size_t(index) >= fEntries.size() || index == fSelected)
			return;
		// RemoveChild hands the old panel back to fEntries without deleting it, so its state
		// survives until it is shown again. An entry without a panel just leaves the right side
		// empty.
		if (fSelected >= 0) {
			fEntryViews[size_t(fSelected)]->SetSelected(false);
			if (BView* panel = fEntries[size_t(fSelected)].panel)
				fBackground->RemoveChild(panel);
		}
		fSelected = index;
		fEntryViews[size_t(index)]->SetSelected(true);
		fList->SetSelection(index);
		if (BView* panel = fEntries[size_t(index)].panel) {
			// Panels are placed when shown, past the list and a gap. RunPrefs reserves the same
			// listWidth + 10 in the window's width, so the two sums must stay in step.
			panel->MoveTo(fListWidth + 10, 0);
			fBackground->AddChild(panel);
		}
		fBackground->Invalidate();
	}

	std::vector<AddOnEntry> fEntries;
	std::vector<AddOnEntryView*> fEntryViews;
	float fListWidth;
	BView* fBackground = nullptr;
	AddOnListView* fList = nullptr;
	int32 fSelected = -1;
};

// Words of text in lines no wider than width in font, greedily.
std::vector<std::string> WrapText(const BFont& font, const std::string& text, float width)
{
	std::vector<std::string> lines;
	std::string line;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find(' ', start);
		if (end == std::string::npos)
			end = text.size();
		std::string word = text.substr(start, end - start);
		start = end + 1;
		// Runs of spaces yield empty words, which are dropped, so they collapse to one space in
		// the output.
		if (word.empty())
			continue;
		std::string longer = line.empty() ? word : line + " " + word;
		// The line is broken only if it already holds a word, so a single word wider than width
		// gets a line of its own and is not split. For words 100, 90 and 80 wide, a space of 5 and
		// width 220, the first two share a line (195) and the third starts a new one (280 would be
		// too wide).
		if (!line.empty() && font.StringWidth(longer.c_str()) > width) {
			lines.push_back(line);
			line = word;
		} else {
			line = longer;
		}
	}
	// Empty text still gives one empty line, so the result has at least one element and the row
	// keeps room for it.
	if (!line.empty() || lines.empty())
		lines.push_back(line);
	return lines;
}

// Reads the arguments: --json into *json, the --addon specs into *wanted.
// -1 to go on, else the exit code (0 after --help).
int ParseOptions(const Arguments& arguments, bool* json, std::vector<std::string>* wanted)
{
	std::vector<ParsedOption> parsed;
	std::vector<std::string> operands;
	std::string problem;
	const OptionParser parser(kOptions);
	if (!parser.Parse(arguments, &parsed, &operands, &problem))
		return Usage(kUsage, problem);
	for (const ParsedOption& option : parsed) {
		if (option.name == "help") {
			fputs(kUsage.c_str(), stdout);
			return 0;
		}
		if (option.name == "json")
			*json = true;
		else
			wanted->push_back(option.value);
	}
	if (!operands.empty())
		return Usage(kUsage, "unexpected '" + operands.front() + "'");
	return -1;
}

// The add-on's entry of the list, its panel built (a missing panel is told
// and the entry goes without). *extent is the panel's, when it has one.
AddOnEntry MakeEntry(const BTranslatorRoster& roster, translator_id id, BRect* extent)
{
	AddOnEntry entry;
	const char* name = nullptr;
	const char* info = nullptr;
	int32 version = 0;
	roster.GetTranslatorInfo(id, &name, &info, &version);
	entry.name = name != nullptr ? name : "";
	entry.info = info != nullptr ? info : "";
	char text[48];
	snprintf(text, sizeof(text), "Version %d.%d.%d", int(version / 100), int(version / 10 % 10),
		int(version % 10));
	entry.version = text;
	status_t status = roster.MakeConfigurationView(id, nullptr, &entry.panel, extent);
	if (status != B_OK || entry.panel == nullptr) {
		fprintf(stderr, "transkit: %s has no settings panel: %s\n", entry.name.c_str(),
			StatusMessage(status).c_str());
		entry.panel = nullptr;
	}
	return entry;
}

// The list's entries and the sizes the window is laid out by.
struct PrefsLayout {
	std::vector<AddOnEntry> entries;
	float listWidth = 0;  // with the entries' margins
	float listHeight = 0;
	float panelWidth = 0;  // of the largest panel
	float panelHeight = 0;
};

// Each add-on's entry, its panel built once, so the window fits the
// largest; the entries' rows measured in the list's fonts. The layout.
PrefsLayout LayOutEntries(const BTranslatorRoster& roster, const translator_id* ids, int32 count)
{
	BFont plain;
	GetOurOnScreenPlainFont(&plain);
	BFont bold;
	GetOurOnScreenBoldFont(&bold);
	font_height metrics;
	plain.GetHeight(&metrics);
	float line = std::ceil(metrics.ascent + metrics.descent + metrics.leading);
	PrefsLayout layout;
	for (int32 i = 0; i < count; i++) {
		BRect extent;
		AddOnEntry entry = MakeEntry(roster, ids[size_t(i)], &extent);
		if (entry.panel != nullptr) {
			layout.panelWidth = std::max(layout.panelWidth, extent.Width());
			layout.panelHeight = std::max(layout.panelHeight, extent.Height());
		}
		entry.infoLines = WrapText(plain, entry.info, kInfoWidth);
		layout.listWidth
			= std::max({layout.listWidth, std::ceil(bold.StringWidth(entry.name.c_str())),
				std::ceil(plain.StringWidth(entry.version.c_str()))});
		for (const std::string& text : entry.infoLines)
			layout.listWidth
				= std::max(layout.listWidth, std::ceil(plain.StringWidth(text.c_str())));
		entry.height = float(entry.infoLines.size() + 2) * line + 6;
		layout.listHeight += entry.height;
		layout.entries.push_back(std::move(entry));
	}
	layout.listWidth += 12;
	return layout;
}

// The preferences window made from the layout and shown on the X display.
// The window owns the shown panel; all are gone before the roster unloads
// the add-ons. 0 with *window set, or the exit code of the failure (told;
// the window is gone).
int OpenWindow(PrefsLayout layout, PrefsWindow** window)
{
	float width = std::ceil(layout.listWidth + 10 + layout.panelWidth);
	float height = std::ceil(std::max(layout.panelHeight, 8 + layout.listHeight + 2));
	*window = new PrefsWindow(BRect(50, 50, 50 + width, 50 + height), std::move(layout.entries),
		layout.listWidth);
	std::string reason;
	status_t shown = B_ERROR;
	try {
		shown = (*window)->Show(&reason);
	} catch (const std::system_error&) {
		reason = "no thread for the window";
	}
	if (shown != B_OK) {
		(*window)->Quit();
		return Fail("cannot open the preferences window on the display '"
			+ std::string(getenv("DISPLAY")) + "': " + reason + ": " + DescribeStatus(shown));
	}
	return 0;
}

// The window's view tree printed as JSON lines, as it is when it opens.
void PrintWindowTree(BWindow* window)
{
	window->Lock();
	for (int32 i = 0; i < window->CountChildren(); i++) {
		for (const std::string& line : DescribeTree(window->ChildAt(i), true))
			printf("%s\n", line.c_str());
	}
	window->Unlock();
	fflush(stdout);
}

}  // namespace

int RunPrefs(const Arguments& arguments)
{
	bool json = false;
	std::vector<std::string> wanted;
	if (int code = ParseOptions(arguments, &json, &wanted); code >= 0)
		return code;
	if (!HasDisplay())
		return Fail("prefs needs an X display, and DISPLAY is not set", 2);

	BTranslatorRoster roster;
	std::string error;
	if (!LoadRoster(wanted, &roster, &error))
		return Fail(error);
	translator_id* ids = nullptr;
	int32 count = 0;
	roster.GetAllTranslators(&ids, &count);
	std::unique_ptr<translator_id[]> idList(ids);

	PrefsWindow* window = nullptr;
	if (int code = OpenWindow(LayOutEntries(roster, idList.get(), count), &window); code != 0)
		return code;
	if (json)
		PrintWindowTree(window);
	window->WaitForQuitRequest();
	window->Quit();
	for (int32 i = 0; i < count; i++)
		WarnOfUnsavedSettings(roster, idList[size_t(i)]);
	return 0;
}
