// transkit panel: builds an add-on's settings panel in a window, as a host
// shows it, acts on its controls as a user would, and shows the result.
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "Commands.h"
#include "ExtensionArgs.h"
#include "OptionParser.h"
#include "PanelRenderer.h"
#include "PanelTree.h"
#include "RosterOptions.h"
#include "StatusName.h"
#include "UnsavedSettings.h"
#include "View.h"
#include "Window.h"

namespace {

const char kUsage[]
	= "usage: transkit panel ADDON [--set KEY=VALUE]... [--do ACTION]... [--window]\n"
	  "                      [--png FILE] [--json]\n"
	  "Builds ADDON's settings panel (MakeConfig with the --set settings), puts it in a\n"
	  "window and performs each ACTION on its controls in order, as a user would:\n"
	  "  select FIELD=ITEM   e.g. 'select palette=Optimized'\n"
	  "  check NAME=on|off   e.g. 'check dithered=on'\n"
	  "  radio NAME          e.g. 'radio Chromakey'\n"
	  "  type NAME=TEXT      e.g. 'type g=12' (typed and committed)\n"
	  "  slide NAME=N        e.g. 'slide threshold=200'\n"
	  "  focus NAME          e.g. 'focus g' (as Tab would give it the focus)\n"
	  "With --window the panel then opens in a window on the X display (DISPLAY), titled\n"
	  "with the add-on's name, for the user to work with until the window is closed.\n"
	  "Then prints the view tree (as JSON lines with --json) and draws it to FILE with\n"
	  "--png. The panel's changes go to the add-on's settings; the GIF add-on also saves\n"
	  "them in its settings file ($XDG_CONFIG_HOME/transkit, else ~/.config/transkit;\n"
	  "never creating a missing home): when it cannot, a warning names the directory\n"
	  "and the changes hold for this run only.\n"
	  "Short forms: -s (--set), -d (--do), -p (--png), -w (--window), -h (--help).\n"
	  "Exit status: 0 success, 1 failure, 2 usage error (also --window without a display).\n";

constexpr uint32 kMsgAction = FourCC("ACTN");

// Lives in the panel's window and performs the host's actions there, on the
// window's thread, as the window would handle a user's clicks and typing.
class ActionHandler : public BHandler {
public:
	explicit ActionHandler(BView* root) :
		BHandler("actions"),
		fRoot(root)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		const char* action = nullptr;
		if (message->what != kMsgAction || message->FindString("action", &action) != B_OK)
			return;
		if (fError.empty() && !PerformAction(fRoot, action, &fError))
			fError = "--do '" + std::string(action) + "': " + fError;
	}

	// Read only while the window is locked or idle.
	const std::string& Error() const { return fError; }

private:
	BView* fRoot;
	std::string fError;
};

struct PanelOptions {
	std::string addOn;
	BMessage extension;
	std::vector<std::string> settings;  // the --set arguments
	bool hasExtension = false;
	bool help = false;
	std::vector<std::string> actions;
	std::string png;
	bool json = false;
	bool window = false;
};

// -j is --jobs wherever it is taken (convert): --json has no short form.
const std::vector<OptionDefinition> kOptions = {
	{.name = "set", .shortName = 's', .value = OptionValue::kText},
	{.name = "do", .shortName = 'd', .value = OptionValue::kText},
	{.name = "png", .shortName = 'p', .value = OptionValue::kPath},
	{.name = "window", .shortName = 'w'},
	{.name = "json"},
	{.name = "help", .shortName = 'h'},
};

int ParseOptions(const Arguments& arguments, PanelOptions* options)
{
	std::vector<ParsedOption> parsed;
	std::vector<std::string> operands;
	std::string problem;
	const OptionParser parser(kOptions);
	if (!parser.Parse(arguments, &parsed, &operands, &problem))
		return Usage(kUsage, problem);
	for (const ParsedOption& option : parsed) {
		const std::string& value = option.value;
		std::string error;
		if (option.name == "help") {
			options->help = true;
		} else if (option.name == "json") {
			options->json = true;
		} else if (option.name == "window") {
			options->window = true;
		} else if (option.name == "set") {
			// Checked against the add-on's settings once it is loaded.
			if (!CheckExtensionSyntax(value, &error))
				return Usage(kUsage, error);
			options->settings.push_back(value);
			options->hasExtension = true;
		} else if (option.name == "do") {
			if (!CheckActionSyntax(value, &error))
				return Usage(kUsage, error);
			options->actions.push_back(value);
		} else {
			options->png = value;
		}
	}
	if (operands.size() > 1)
		return Usage(kUsage, "one ADDON only");
	if (!operands.empty())
		options->addOn = operands.front();
	if (options->help) {
		return PrintHelp(kUsage,
			options->addOn.empty() ? std::vector<std::string>()
								   : std::vector<std::string>{options->addOn});
	}
	if (options->addOn.empty())
		return Usage(kUsage, "need ADDON");
	return -1;
}

// The roster holds the one add-on named, as its first.
constexpr translator_id kAddOn = 1;

// The add-on named loaded into the roster, with its name for the window's
// title. 0, or the exit code of the failure (told).
int LoadAddOn(const std::string& nameOrPath, BTranslatorRoster* roster, const char** addOnName)
{
	std::string error;
	if (!LoadRoster({nameOrPath}, roster, &error))
		return Fail(error);
	if (roster->CountTranslators() != 1)
		return Fail("'" + nameOrPath + "' holds several add-ons; name one");
	roster->GetTranslatorInfo(kAddOn, addOnName, nullptr, nullptr);
	return 0;
}

// The add-on's settings panel, made with the --set settings and its extent.
// The settings are checked against the add-on's own before the panel
// (which saves what it is given) is built. 0, or the exit code of the
// failure (told).
int BuildPanel(const BTranslatorRoster& roster, PanelOptions* options, BView** view, BRect* extent)
{
	SettingsVocabulary vocabulary;
	vocabulary.Learn(roster, kAddOn);
	std::string error;
	for (const std::string& setting : options->settings) {
		if (!AddExtensionSetting(&options->extension, setting, vocabulary, &error))
			return Usage(kUsage, error);
	}
	status_t status = roster.MakeConfigurationView(kAddOn,
		options->hasExtension ? &options->extension : nullptr, view, extent);
	if (status != B_OK || *view == nullptr)
		return Fail(
			TranslatorStem(roster, kAddOn) + " has no settings panel: " + StatusMessage(status));
	return 0;
}

// The panel's window, sized to the extent the add-on reported, holding the
// view and the action handler, with its thread running: on the X display
// when shown is set, else off screen. The window owns the view from here
// on; it is gone before the roster unloads the add-on. 0 with *window set,
// or the exit code of the failure (told; the window is gone).
int StartWindow(const BTranslatorRoster& roster, BView* view, BRect extent, const char* addOnName,
	bool shown, ActionHandler* actions, BWindow** window)
{
	*window = new BWindow(BRect(100, 100, 100 + extent.Width(), 100 + extent.Height()), addOnName,
		shown ? 0 : B_OFFSCREEN_WINDOW);
	(*window)->AddHandler(actions);
	(*window)->Lock();
	(*window)->AddChild(view);
	(*window)->Unlock();
	try {
		(*window)->Run();
	} catch (const std::system_error&) {
		// No thread for the window (no memory or too many threads).
		(*window)->RemoveHandler(actions);
		(*window)->Quit();
		return Fail(TranslatorStem(roster, kAddOn)
			+ ": cannot start the panel's window thread: " + StatusMessage(B_NO_MEMORY));
	}
	return 0;
}

// The --do actions performed in order on the window's thread, up to the
// first that fails (its error is the handler's).
void PerformActions(BWindow* window, ActionHandler* actions,
	const std::vector<std::string>& actionTexts)
{
	for (const std::string& action : actionTexts) {
		BMessage message(kMsgAction);
		message.AddString("action", action.c_str());
		window->PostMessage(&message, actions);
		// The first sync sees the action performed; the control's message is
		// queued by then, and the second sees it handled.
		window->Sync();
		window->Sync();
		if (!actions->Error().empty())
			break;
	}
}

// The window shown on the X display for the user to work with, until it
// is closed (for --window, when the actions went well). 0, or the exit code
// of the failure (told; the window is gone).
int LetUserWork(BWindow* window, ActionHandler* actions)
{
	std::string reason;
	if (status_t shown = window->Show(&reason); shown != B_OK) {
		window->RemoveHandler(actions);
		window->Quit();
		return Fail("cannot open the panel's window on the display '"
			+ std::string(getenv("DISPLAY")) + "': " + reason + ": " + DescribeStatus(shown));
	}
	// The user's changes reach the add-on as the controls' messages, on
	// the window's thread, until the window is closed.
	window->WaitForQuitRequest();
	return 0;
}

// The panel's result: the failed action told, else its view tree printed
// and drawn to the --png file; then the window is gone. The exit code.
int ShowResult(BWindow* window, BView* view, ActionHandler* actions, const PanelOptions& options)
{
	int exitCode = 0;
	std::string error;
	window->Lock();
	if (!actions->Error().empty()) {
		exitCode = Fail(actions->Error());
	} else {
		for (const std::string& line : DescribeTree(view, options.json))
			printf("%s\n", line.c_str());
		if (!options.png.empty() && !RenderWindowToPng(window, options.png, &error))
			exitCode = Fail(error);
	}
	window->RemoveHandler(actions);
	window->Unlock();
	window->Quit();
	return exitCode;
}

}  // namespace

int RunPanel(const Arguments& arguments)
{
	PanelOptions options;
	if (int code = ParseOptions(arguments, &options); code >= 0)
		return code;
	if (options.window && !HasDisplay())
		return Fail("panel --window needs an X display, and DISPLAY is not set", 2);
	BTranslatorRoster roster;
	const char* addOnName = nullptr;
	if (int code = LoadAddOn(options.addOn, &roster, &addOnName); code != 0)
		return code;
	BView* view = nullptr;
	BRect extent;
	if (int code = BuildPanel(roster, &options, &view, &extent); code != 0)
		return code;
	ActionHandler actions(view);
	BWindow* window = nullptr;
	if (int code = StartWindow(roster, view, extent, addOnName, options.window, &actions, &window);
		code != 0)
		return code;
	PerformActions(window, &actions, options.actions);
	if (options.window && actions.Error().empty()) {
		if (int code = LetUserWork(window, &actions); code != 0)
			return code;
	}
	int exitCode = ShowResult(window, view, &actions, options);
	// A change the add-on could not save still held for this run; the user
	// is told, and the exit status stays what the panel's work gave.
	WarnOfUnsavedSettings(roster, kAddOn);
	return exitCode;
}
