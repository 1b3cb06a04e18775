// BWindow: a looper that owns a tree of views and shows them.
//
// Every window draws into an off-screen surface of its size (ceil(width) + 1
// by ceil(height) + 1 pixels, edges being inclusive). Show() starts the
// window's thread; when DISPLAY is set and the window was not made with
// B_OFFSCREEN_WINDOW, it also opens an X window of that size, titled with
// the window's title, and copies the surface there after each update, so
// the display shows exactly the off-screen pixels. The display's events
// arrive as B_MOUSE_DOWN, B_MOUSE_UP, B_MOUSE_MOVED, B_KEY_DOWN and _UPDATE_
// messages (AppDefs.h), which MessageReceived hands to the views; closing
// the window on the display posts B_QUIT_REQUESTED.
//
// Views are drawn again after Invalidate, on the window's thread, once the
// current message has been handled.
#ifndef _WINDOW_H
#define _WINDOW_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "Looper.h"
#include "Rect.h"

class BPositionIO;
class BView;

namespace BPrivate {
class DisplayWindow;
class Surface;
}  // namespace BPrivate

// Window flags.
enum {
	// Never shown on a display, even when DISPLAY is set.
	B_OFFSCREEN_WINDOW = 0x00000001,
};

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, uint32 flags = 0);
	// Stops the thread, then deletes every view of the window.
	~BWindow() override;

	// Adds view to the window's top view: the view and its descendants are
	// attached (AttachedToWindow, parents before children) on the calling
	// thread, which should hold the window's lock once the thread runs.
	void AddChild(BView* view);
	bool RemoveChild(BView* view);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	// The first view of the tree, depth first, with that name.
	BView* FindView(const char* name) const;

	BRect Frame() const { return fFrame; }
	BRect Bounds() const;
	const char* Title() const;
	uint32 Flags() const { return fFlags; }

	// Starts the thread and, as above, the display. B_OK, or the reason the
	// display could not be opened in error (the thread runs regardless).
	void Show();
	status_t Show(std::string* error);
	bool IsOnDisplay() const { return fDisplay != nullptr; }
	void Quit() override;

	// Called for B_QUIT_REQUESTED; true lets the window close. The base
	// says yes.
	virtual bool QuitRequested();
	// Blocks until a B_QUIT_REQUESTED has been accepted; the caller then
	// calls Quit(). Must not be called from the window's thread.
	void WaitForQuitRequest();

	// The view that keys go to; null when none.
	BView* CurrentFocus() const { return fFocus; }
	// The message being handled now (during MessageReceived), else null.
	BMessage* CurrentMessage() const { return fCurrentMessage; }

	// Draws every invalidated area now (on the calling thread, which holds
	// the lock).
	void UpdateIfNeeded();
	// Draws all views and writes the surface to path as a PNG. Call with the
	// lock held. B_OK, or B_ERROR with the reason in error.
	status_t SaveAsPng(const char* path, std::string* error);
	// The same PNG written to stream: B_OK, the stream's status when a write
	// failed (error "cannot write"), or B_ERROR with the reason in error.
	status_t SaveAsPng(BPositionIO* stream, std::string* error);

	// The display's messages (AppDefs.h); anything else is ignored.
	void MessageReceived(BMessage* message) override;

	// A view drawn above all others until ClosePopUp (a pop-up menu): it
	// receives every click and key meanwhile. The window does not own it.
	void OpenPopUp(BView* popUp);
	void ClosePopUp();
	BView* PopUp() const { return fPopUp; }

private:
	friend class BView;

	void _Invalidate(BRect rect);
	void _SetFocus(BView* view, bool focus);
	void _NavigateFrom(BView* view);
	void _ViewLeaving(BView* view);
	void _DrawArea(BRect area);
	bool _EnsureSurface();
	// Draws every view onto the surface; false with a reason when it cannot.
	bool _DrawAll(std::string* error);
	void _DisplayEvent(const void* event);
	void _HandleMouse(BMessage* message);
	void _HandleKey(BMessage* message);

	BRect fFrame;
	uint32 fFlags;
	BView* fTopView;
	BView* fFocus = nullptr;
	BView* fMouseView = nullptr;  // the view that got the last click, while a button is down
	BView* fPopUp = nullptr;
	BView* fLastMoved = nullptr;
	BMessage* fCurrentMessage = nullptr;
	BRect fDirty;  // invalid when nothing waits to be drawn
	bool fUpdatePosted = false;
	std::unique_ptr<BPrivate::Surface> fSurface;
	std::unique_ptr<BPrivate::DisplayWindow> fDisplay;
	std::mutex fQuitLock;
	std::condition_variable fQuitChanged;
	bool fQuitAccepted = false;
};

#endif
