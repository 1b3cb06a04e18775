// BWindow: a looper that owns a tree of views. Headless: it is never shown
// on a display; Show() starts its thread so that the views' messages are
// delivered there, as they would be for a window on screen.
#ifndef _WINDOW_H
#define _WINDOW_H

#include "Looper.h"
#include "Rect.h"

class BView;

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title);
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

	void Show();
	void Quit() override;

private:
	BRect fFrame;
	BView* fTopView;
};

#endif
