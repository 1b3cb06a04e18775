// BView: a rectangle of a window with child views. A view's frame is in its
// parent's coordinates, its bounds in its own (left and top 0). Every view
// keeps a font (the on-screen plain font unless set) and a view colour (the
// panel background unless set).
//
// Preferred sizes: the base reports its current width and height, so
// ResizeToPreferred() leaves it as it is; each control documents its rule.
// "Line height" below means ceil(ascent + descent + leading) of the view's
// font.
//
// Drawing: the window calls Draw for the part of each view that must be
// shown, parents before children, with the view colour already painted and
// everything clipped to the view's bounds. Draw uses the view's drawing
// calls below, in the view's coordinates, where the point (x, y) is the
// centre of the pixel (x, y): FillRect fills the pixels of a rectangle's
// edges inclusive, StrokeRect and StrokeLine draw through pixel centres
// (both end points included), ellipses and polygons are placed by the same
// rule, and DrawString puts the pen on the baseline at the point given (the
// left edge of the first glyph; text is not shifted to a pixel centre).
// Outside Draw the drawing calls do nothing.
//
// Input: the window hands a click to the view under it (MouseDown), and the
// moves and the release that follow to the same view until the last button
// is up; keys go to the focus view (KeyDown). Tab and Shift-Tab move the
// focus through the views with B_NAVIGABLE in tree order.
#ifndef _VIEW_H
#define _VIEW_H

#include <vector>

#include "Font.h"
#include "GraphicsDefs.h"
#include "Handler.h"
#include "InterfaceDefs.h"
#include "Rect.h"
#include "ViewDescription.h"

class BWindow;

namespace BPrivate {
class DrawingContext;
}

// MouseMoved's transit codes.
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW = 1,
	B_EXITED_VIEW = 2,
	B_OUTSIDE_VIEW = 3,
};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	// Deletes the children; a view still in a parent is removed from it first.
	~BView() override;

	// Called when the view has become part of a window.
	virtual void AttachedToWindow();
	// Called before the view leaves its window.
	virtual void DetachedFromWindow();

	// Draws the part of the view in updateRect (view coordinates). The base
	// draws nothing beyond its view colour.
	virtual void Draw(BRect updateRect);
	// Input, in the view's coordinates. The base ignores it; the base
	// KeyDown hands Tab to the window, which moves the focus.
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	// Makes the view the window's focus view (or gives the focus up); the
	// view is redrawn for its focus mark.
	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const;
	// Marks the whole view, or rect (view coordinates), to be drawn again on
	// the window's thread after the current message.
	void Invalidate();
	void Invalidate(BRect rect);

	// Adds what the view shows to description: each class describes itself
	// whole (label, value, facts, summary). The base adds nothing.
	virtual void Describe(BViewDescription* description) const;

	BPoint ConvertToWindow(BPoint point) const;
	BPoint ConvertFromWindow(BPoint point) const;
	BRect ConvertToWindow(BRect rect) const;

	// Drawing state and calls, for Draw.
	void SetHighColor(rgb_color color) { fHighColor = color; }
	rgb_color HighColor() const { return fHighColor; }
	void SetLowColor(rgb_color color) { fLowColor = color; }
	rgb_color LowColor() const { return fLowColor; }
	void SetPenSize(float size) { fPenSize = size; }
	float PenSize() const { return fPenSize; }
	// Saves the colours, the pen size and the clipping; PopState restores them.
	void PushState();
	void PopState();
	// Narrows the clipping to rect's pixels until the state is popped.
	void ClipToRect(BRect rect);
	void FillRect(BRect rect);
	void StrokeRect(BRect rect);
	void StrokeLine(BPoint start, BPoint end);
	void FillEllipse(BPoint center, float xRadius, float yRadius);
	void StrokeEllipse(BPoint center, float xRadius, float yRadius);
	void FillPolygon(const BPoint* points, int32 count);
	void StrokePolygon(const BPoint* points, int32 count, bool closed = true);
	void DrawString(const char* string, BPoint where);

	// The child becomes the last child; when this view is in a window, the
	// child is attached at once. A child that has a parent already is refused.
	void AddChild(BView* child);
	bool RemoveChild(BView* child);
	int32 CountChildren() const { return int32(fChildren.size()); }
	BView* ChildAt(int32 index) const;
	BView* Parent() const { return fParent; }
	BWindow* Window() const { return fWindow; }
	// This view or the first descendant, depth first, with that name.
	BView* FindView(const char* name);

	BRect Frame() const { return fFrame; }
	BRect Bounds() const { return BRect(0, 0, fFrame.Width(), fFrame.Height()); }
	void MoveTo(float x, float y);
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);

	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	const BFont& Font() const { return fFont; }
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;

	void SetViewColor(rgb_color color);
	rgb_color ViewColor() const { return fViewColor; }

	uint32 ResizingMode() const { return fResizingMode; }
	uint32 Flags() const { return fFlags; }

protected:
	// ceil(ascent + descent + leading) of the view's font.
	float LineHeight() const;

private:
	friend class BWindow;

	struct State {
		rgb_color high;
		rgb_color low;
		float pen;
	};

	void _Attach(BWindow* window);
	void _Detach();
	// Draws the view and its children in updateRect (window coordinates)
	// with context, whose origin is the parent's.
	void _Draw(BPrivate::DrawingContext* context, BRect updateRect, bool paint);
	// The deepest view (this or a descendant) under a point of the parent's
	// coordinates; null when the point is outside.
	BView* _ViewAt(BPoint point);
	void _CollectNavigable(std::vector<BView*>* views);

	BRect fFrame;
	uint32 fResizingMode;
	uint32 fFlags;
	BFont fFont;
	rgb_color fViewColor;
	BView* fParent = nullptr;
	BWindow* fWindow = nullptr;
	std::vector<BView*> fChildren;
	rgb_color fHighColor{0, 0, 0, 255};
	rgb_color fLowColor{255, 255, 255, 255};
	float fPenSize = 1;
	BPrivate::DrawingContext* fContext = nullptr;  // during Draw only
	std::vector<State> fStates;
};

#endif
