// Helpers for the settings-panel tests: a window that shows a view and runs
// a user's actions on its own thread, an allocator that can be told to
// fail, and the font-size switch.
#ifndef PANEL_TESTING_H
#define PANEL_TESTING_H

#include <cstddef>
#include <functional>
#include <string>

#include "View.h"
#include "Window.h"

// A running window holding one view. The window owns the view; both are
// gone when the PanelWindow is.
class PanelWindow {
public:
	explicit PanelWindow(BView* view);
	~PanelWindow();
	PanelWindow(const PanelWindow&) = delete;
	PanelWindow& operator=(const PanelWindow&) = delete;

	BWindow* Window() const { return fWindow; }
	BView* View() const { return fView; }

	// Runs action on the window's thread, as a user's click would be handled
	// there, and returns once every message it caused has been delivered.
	void Act(const std::function<void()>& action);

private:
	class Runner;

	BWindow* fWindow;
	BView* fView;
	Runner* fRunner;
};

// Makes the next allocations through operator new fail: after `allowed`
// more succeed, every one throws std::bad_alloc until Disarm().
void ArmAllocationFailure(size_t allowed);
void DisarmAllocationFailure();
// Allocations refused since the last arming.
size_t RefusedAllocations();

// Sets the on-screen font size for the fonts made from now on; 0 goes back
// to the default.
void SetOnScreenFontSize(float size);

// Points the user settings directory at a fresh temporary directory and
// returns the settings file's path in it.
std::string UseTemporarySettingsDirectory();

#endif
