// BView: a rectangle of a window with child views. A view's frame is in its
// parent's coordinates, its bounds in its own (left and top 0). Every view
// keeps a font (the on-screen plain font unless set) and a view colour (the
// panel background unless set).
//
// Preferred sizes: the base reports its current width and height, so
// ResizeToPreferred() leaves it as it is; each control documents its rule.
// "Line height" below means ceil(ascent + descent + leading) of the view's
// font.
#ifndef _VIEW_H
#define _VIEW_H

#include <vector>

#include "Font.h"
#include "GraphicsDefs.h"
#include "Handler.h"
#include "InterfaceDefs.h"
#include "Rect.h"

class BWindow;

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	// Deletes the children; a view still in a parent is removed from it first.
	~BView() override;

	// Called when the view has become part of a window.
	virtual void AttachedToWindow();
	// Called before the view leaves its window.
	virtual void DetachedFromWindow();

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

	void _Attach(BWindow* window);
	void _Detach();

	BRect fFrame;
	uint32 fResizingMode;
	uint32 fFlags;
	BFont fFont;
	rgb_color fViewColor;
	BView* fParent = nullptr;
	BWindow* fWindow = nullptr;
	std::vector<BView*> fChildren;
};

#endif
