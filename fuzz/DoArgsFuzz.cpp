// The host's --do actions of the panel verb: each line of the input is one
// action (an argument cannot hold a NUL byte, so one ends it too), checked
// for its form and then performed on the GIF add-on's settings panel in its
// window, as transkit panel does. Neither ever throws, a refusal always says
// why, and the panel can still be described afterwards.
#include <cstdlib>
#include <string>

#include "ConfigView.h"
#include "FuzzCheck.h"
#include "Handler.h"
#include "Message.h"
#include "PanelTree.h"
#include "TranslatorAddOn.h"
#include "Window.h"

namespace {

constexpr uint32 kMsgAction = FourCC("ACTN");

// Performs actions on the window's thread; remembers the last outcome.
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
		fError.clear();
		try {
			fDone = PerformAction(fRoot, action, &fError);
			fThrew = false;
		} catch (...) {
			fThrew = true;
		}
	}

	bool fDone = false;
	bool fThrew = false;
	std::string fError;

private:
	BView* fRoot;
};

BWindow* gWindow = nullptr;
BView* gView = nullptr;
ActionHandler* gActions = nullptr;

void CloseWindow()
{
	gWindow->Lock();
	gWindow->RemoveHandler(gActions);
	gWindow->Unlock();
	gWindow->Quit();
	delete gActions;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// The panel saves what it is given: where no settings directory can be.
	setenv("XDG_CONFIG_HOME", "/dev/null/transkit-fuzz", 1);
	BRect extent;
	if (MakeConfig(nullptr, &gView, &extent) != B_OK || gView == nullptr)
		abort();
	gWindow
		= new BWindow(BRect(0, 0, extent.Width(), extent.Height()), "panel", B_OFFSCREEN_WINDOW);
	gActions = new ActionHandler(gView);
	gWindow->AddHandler(gActions);
	gWindow->Lock();
	gWindow->AddChild(gView);
	gWindow->Unlock();
	gWindow->Run();
	atexit(CloseWindow);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	std::string text(reinterpret_cast<const char*>(data), size);
	size_t start = 0;
	while (start <= text.size()) {
		size_t end = text.find_first_of(std::string("\n\0", 2), start);
		if (end == std::string::npos)
			end = text.size();
		std::string action = text.substr(start, end - start);
		start = end + 1;

		std::string error;
		bool wellFormed = false;
		try {
			wellFormed = CheckActionSyntax(action, &error);
		} catch (...) {
			FuzzCheck(false, "--do parsing threw");
			return 0;
		}
		if (!FuzzCheck(wellFormed || !error.empty(), "a refused --do action gave no reason")
			|| !wellFormed)
			continue;

		BMessage message(kMsgAction);
		message.AddString("action", action.c_str());
		gWindow->PostMessage(&message, gActions);
		// The first sync sees the action performed, the second the messages
		// of the controls it touched.
		gWindow->Sync();
		gWindow->Sync();
		FuzzCheck(!gActions->fThrew, "a --do action threw");
		FuzzCheck(gActions->fDone || !gActions->fError.empty(),
			"a failed --do action gave no reason");
	}
	gWindow->Lock();
	FuzzCheck(!DescribeTree(gView, false).empty(), "the panel cannot be described");
	gWindow->Unlock();
	return 0;
}
