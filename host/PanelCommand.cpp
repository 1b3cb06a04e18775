// transkit panel: builds an add-on's settings panel in a window, as a host
// shows it, acts on its controls as a user would, and shows the result.
#include <cstdio>

#include "Commands.h"
#include "ExtensionArgs.h"
#include "PanelRenderer.h"
#include "PanelTree.h"
#include "Roster.h"
#include "StatusName.h"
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
	  "them in its settings file.\n"
	  "Exit status: 0 success, 1 failure, 2 usage error (also --window without a display).\n";

constexpr uint32 kMsgAction = FourCC("ACTN");

// Lives in the panel's window and performs the host's actions there, on the
// window's thread, as the window would handle a user's clicks and typing.
class ActionHandler : public BHandler {
public:
	explicit ActionHandler(BView* root) : BHandler("actions"), fRoot(root) {}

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
	bool hasExtension = false;
	std::vector<std::string> actions;
	std::string png;
	bool json = false;
	bool window = false;
};

int ParseOptions(const Arguments& arguments, PanelOptions* options)
{
	for (size_t i = 0; i < arguments.size(); i++) {
		const std::string& argument = arguments[i];
		if (argument == "--help" || argument == "-h") {
			fputs(kUsage, stdout);
			return 0;
		}
		if (argument == "--json") {
			options->json = true;
		} else if (argument == "--window") {
			options->window = true;
		} else if (argument == "--set" || argument == "--do" || argument == "--png") {
			if (i + 1 >= arguments.size())
				return Usage(kUsage, argument + " needs a value");
			const std::string& value = arguments[++i];
			std::string error;
			if (argument == "--set") {
				if (!AddExtensionSetting(&options->extension, value, &error))
					return Usage(kUsage, error);
				options->hasExtension = true;
			} else if (argument == "--do") {
				if (!CheckActionSyntax(value, &error))
					return Usage(kUsage, error);
				options->actions.push_back(value);
			} else {
				options->png = value;
			}
		} else if (argument.size() > 1 && argument[0] == '-') {
			return Usage(kUsage, "unknown option '" + argument + "'");
		} else if (options->addOn.empty()) {
			options->addOn = argument;
		} else {
			return Usage(kUsage, "one ADDON only");
		}
	}
	if (options->addOn.empty())
		return Usage(kUsage, "need ADDON");
	return -1;
}

}  // namespace

int RunPanel(const Arguments& arguments)
{
	PanelOptions options;
	if (int code = ParseOptions(arguments, &options); code >= 0)
		return code;
	if (options.window && !HasDisplay())
		return Fail("panel --window needs an X display, and DISPLAY is not set", 2);

	Roster roster;
	std::string error;
	if (!roster.Load({options.addOn}, &error))
		return Fail(error);
	if (roster.AddOns().size() != 1)
		return Fail("'" + options.addOn + "' holds several add-ons; name one");
	const AddOn& addOn = *roster.AddOns().front();

	BView* view = nullptr;
	BRect extent;
	status_t status
		= addOn.MakeConfig(options.hasExtension ? &options.extension : nullptr, &view, &extent);
	if (status != B_OK || view == nullptr)
		return Fail(addOn.Stem() + " has no settings panel: " + DescribeStatus(status));

	// The window is sized to the extent the add-on reported and owns the view
	// from here on; it is gone before the roster unloads the add-on.
	BWindow* window = new BWindow(BRect(100, 100, 100 + extent.Width(), 100 + extent.Height()),
		addOn.Name(), options.window ? 0 : B_OFFSCREEN_WINDOW);
	ActionHandler actions(view);
	window->AddHandler(&actions);
	window->Lock();
	window->AddChild(view);
	window->Unlock();
	window->Run();

	for (const std::string& action : options.actions) {
		BMessage message(kMsgAction);
		message.AddString("action", action.c_str());
		window->PostMessage(&message, &actions);
		// The first sync sees the action performed; the control's message is
		// queued by then, and the second sees it handled.
		window->Sync();
		window->Sync();
		if (!actions.Error().empty())
			break;
	}

	if (options.window && actions.Error().empty()) {
		std::string reason;
		if (window->Show(&reason) != B_OK) {
			window->RemoveHandler(&actions);
			window->Quit();
			return Fail("cannot open the panel's window: " + reason);
		}
		// The user's changes reach the add-on as the controls' messages, on
		// the window's thread, until the window is closed.
		window->WaitForQuitRequest();
	}

	int exitCode = 0;
	window->Lock();
	if (!actions.Error().empty()) {
		exitCode = Fail(actions.Error());
	} else {
		for (const std::string& line : DescribeTree(view, options.json))
			printf("%s\n", line.c_str());
		if (!options.png.empty() && !RenderWindowToPng(window, options.png, &error))
			exitCode = Fail(error);
	}
	window->RemoveHandler(&actions);
	window->Unlock();
	window->Quit();
	return exitCode;
}
