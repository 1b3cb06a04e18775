/*
 * Implements a tree of views that draw, take input and belong to a window. Frames are in the
 * parent's coordinates, so drawing, hit tests and conversions shift by the frame's corner at each
 * level. The window starts drawing with _Draw, which sets fContext just for the length of the
 * view's Draw; the drawing methods do nothing outside it. A parent owns its children: they are
 * attached, detached and deleted with it, while RemoveChild hands a child back to the caller.
 */
#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GraphicsBackEnd.h"
#include "Window.h"

using BPrivate::DrawingContext;

namespace {

// The views' coordinates name pixel centres; the back end's name corners.
constexpr double kCentre = 0.5;

}  // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags) :
	BHandler(name),
	fFrame(frame),
	fResizingMode(resizingMode),
	fFlags(flags),
	fViewColor(ui_color(B_PANEL_BACKGROUND_COLOR))
{
}

BView::~BView()
{
	// RemoveChild detaches the view as well; a view without a parent, such as a window's top view,
	// detaches itself.
	if (fParent != nullptr)
		fParent->RemoveChild(this);
	else if (fWindow != nullptr)
		_Detach();
	for (BView* child : fChildren) {
		// With its parent cleared, the child's destructor does not call RemoveChild and change
		// fChildren during this loop.
		child->fParent = nullptr;
		if (child->fWindow != nullptr)
			child->_Detach();
		delete child;
	}
}

void BView::AttachedToWindow()
{
}

void BView::DetachedFromWindow()
{
}

void BView::Draw(BRect)
{
}

void BView::MouseDown(BPoint)
{
}

void BView::MouseUp(BPoint)
{
}

void BView::MouseMoved(BPoint, uint32, const BMessage*)
{
}

void BView::KeyDown(const char* bytes, int32 numBytes)
{
	if (fWindow != nullptr && numBytes == 1 && bytes[0] == B_TAB)
		fWindow->_NavigateFrom(this);
}

void BView::MakeFocus(bool focus)
{
	if (fWindow != nullptr)
		fWindow->_SetFocus(this, focus);
}

bool BView::IsFocus() const
{
	return fWindow != nullptr && fWindow->CurrentFocus() == this;
}

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
	if (fWindow != nullptr)
		fWindow->_Invalidate(ConvertToWindow(rect));
}

void BView::Describe(BViewDescription*) const
{
}

BPoint BView::ConvertToWindow(BPoint point) const
{
	// A view at (10, 5) in a parent at (20, 30) turns (1, 1) into (31, 36). The walk ends at a
	// view without a parent, whose frame is in window coordinates.
	for (const BView* view = this; view != nullptr; view = view->fParent) {
		point.x += view->fFrame.left;
		point.y += view->fFrame.top;
	}
	return point;
}

BPoint BView::ConvertFromWindow(BPoint point) const
{
	BPoint origin = ConvertToWindow(BPoint(0, 0));
	return BPoint(point.x - origin.x, point.y - origin.y);
}

BRect BView::ConvertToWindow(BRect rect) const
{
	BPoint origin = ConvertToWindow(BPoint(0, 0));
	return rect.OffsetByCopy(origin.x, origin.y);
}

void BView::PushState()
{
	fStates.push_back({fHighColor, fLowColor, fPenSize});
	if (fContext != nullptr)
		fContext->Save();
}

void BView::PopState()
{
	// An extra pop is ignored; passed on to the context, it would undo the Save that _Draw made.
	if (fStates.empty())
		return;
	fHighColor = fStates.back().high;
	fLowColor = fStates.back().low;
	fPenSize = fStates.back().pen;
	fStates.pop_back();
	if (fContext != nullptr)
		fContext->Restore();
}

void BView::ClipToRect(BRect rect)
{
	// Both edge pixels belong to the rectangle, so left 2 and right 5 give a width of 4.
	if (fContext != nullptr)
		fContext->Clip(rect.left, rect.top, double(rect.right) - double(rect.left) + 1,
			double(rect.bottom) - double(rect.top) + 1);
}

void BView::FillRect(BRect rect)
{
	if (fContext == nullptr)
		return;
	fContext->SetColor(fHighColor);
	fContext->Rectangle(rect.left, rect.top, double(rect.right) - double(rect.left) + 1,
		double(rect.bottom) - double(rect.top) + 1);
	fContext->Fill();
}

void BView::StrokeRect(BRect rect)
{
	if (fContext == nullptr)
		return;
	fContext->SetColor(fHighColor);
	fContext->SetLineWidth(fPenSize);
	// The outline runs through the centres of the edge pixels, hence no + 1 here: left 2 and right
	// 5 give a path from 2.5 to 5.5, which a pen of 1 widens to cover pixels 2 to 5.
	fContext->Rectangle(rect.left + kCentre, rect.top + kCentre,
		double(rect.right) - double(rect.left), double(rect.bottom) - double(rect.top));
	fContext->Stroke();
}

void BView::StrokeLine(BPoint start, BPoint end)
{
	if (fContext == nullptr)
		return;
	fContext->SetColor(fHighColor);
	fContext->SetLineWidth(fPenSize);
	// Square caps add half the pen's width at both ends: for x from 0 to 9 and a pen of 1, the
	// path from 0.5 to 9.5 covers 0 to 10, so the end pixels are filled whole.
	fContext->SetSquareCaps(true);
	fContext->MoveTo(start.x + kCentre, start.y + kCentre);
	fContext->LineTo(end.x + kCentre, end.y + kCentre);
	fContext->Stroke();
	fContext->SetSquareCaps(false);
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius)
{
	if (fContext == nullptr)
		return;
	fContext->SetColor(fHighColor);
	fContext->Ellipse(center.x + kCentre, center.y + kCentre, xRadius, yRadius);
	fContext->Fill();
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius)
{
	if (fContext == nullptr)
		return;
	fContext->SetColor(fHighColor);
	fContext->SetLineWidth(fPenSize);
	fContext->Ellipse(center.x + kCentre, center.y + kCentre, xRadius, yRadius);
	fContext->Stroke();
}

void BView::FillPolygon(const BPoint* points, int32 count)
{
	if (fContext == nullptr || points == nullptr || count < 2)
		return;
	fContext->SetColor(fHighColor);
	fContext->MoveTo(points[0].x + kCentre, points[0].y + kCentre);
	for (int32 i = 1; i < count; i++)
		fContext->LineTo(points[i].x + kCentre, points[i].y + kCentre);
	fContext->ClosePath();
	fContext->Fill();
}

void BView::StrokePolygon(const BPoint* points, int32 count, bool closed)
{
	if (fContext == nullptr || points == nullptr || count < 2)
		return;
	fContext->SetColor(fHighColor);
	fContext->SetLineWidth(fPenSize);
	fContext->MoveTo(points[0].x + kCentre, points[0].y + kCentre);
	for (int32 i = 1; i < count; i++)
		fContext->LineTo(points[i].x + kCentre, points[i].y + kCentre);
	if (closed)
		fContext->ClosePath();
	fContext->Stroke();
}

void BView::DrawString(const char* string, BPoint where)
{
	if (fContext == nullptr || string == nullptr)
		return;
	font_family family;
	font_style style;
	fFont.GetFamilyAndStyle(&family, &style);
	fContext->SetColor(fHighColor);
	// The position goes on as it is, without the half pixel that the shapes add.
	fContext->ShowText({family, style, fFont.Size()}, where.x, where.y, string);
}

// Draws the view and then its children over it. context and updateRect come in the parent's
// coordinates; paint tells whether to fill with the view colour first, which the window leaves out
// for its top view.
void BView::_Draw(DrawingContext* context, BRect updateRect, bool paint)
{
	context->Save();
	context->Translate(fFrame.left, fFrame.top);
	updateRect.OffsetBy(-fFrame.left, -fFrame.top);
	BRect bounds = Bounds();
	context->Clip(0, 0, double(bounds.Width()) + 1, double(bounds.Height()) + 1);
	if (paint) {
		context->SetColor(fViewColor);
		context->Paint();
	}
	// Draw starts from these values, whatever the last one left behind.
	fHighColor = rgb_color{0, 0, 0, 255};
	fLowColor = fViewColor;
	fPenSize = 1;
	fContext = context;
	Draw(updateRect);
	// States that Draw left pushed are popped while fContext is still set, so that the context
	// gets its Restore calls too before the children draw.
	while (!fStates.empty())
		PopState();
	fContext = nullptr;
	for (BView* child : fChildren) {
		BRect frame = child->fFrame;
		// Frames are inclusive and may end part-way into a pixel.
		if (frame.left > updateRect.right + 1 || frame.right + 1 < updateRect.left
			|| frame.top > updateRect.bottom + 1 || frame.bottom + 1 < updateRect.top)
			continue;
		child->_Draw(context, updateRect, true);
	}
	context->Restore();
}

// point is in the parent's coordinates. Children are tried from last to first, as later ones are
// drawn on top; the view itself answers when none of them does.
BView* BView::_ViewAt(BPoint point)
{
	if (point.x < fFrame.left || point.x > fFrame.right || point.y < fFrame.top
		|| point.y > fFrame.bottom)
		return nullptr;
	BPoint local(point.x - fFrame.left, point.y - fFrame.top);
	for (auto child = fChildren.rbegin(); child != fChildren.rend(); ++child) {
		if (BView* found = (*child)->_ViewAt(local))
			return found;
	}
	return this;
}

// Parent before children, and children in list order: this is the order in which Tab visits them.
void BView::_CollectNavigable(std::vector<BView*>* views)
{
	if ((fFlags & B_NAVIGABLE) != 0)
		views->push_back(this);
	for (BView* child : fChildren)
		child->_CollectNavigable(views);
}

void BView::AddChild(BView* child)
{
	// A refused child stays with the caller; a child in another parent or window has to be removed
	// there first.
	if (child == nullptr || child == this || child->fParent != nullptr || child->fWindow != nullptr)
		return;
	fChildren.push_back(child);  // if this throws, nothing has changed
	child->fParent = this;
	if (fWindow != nullptr)
		child->_Attach(fWindow);
}

bool BView::RemoveChild(BView* child)
{
	auto found = std::find(fChildren.begin(), fChildren.end(), child);
	if (child == nullptr || found == fChildren.end())
		return false;
	// The child is detached while it still has its parent, so DetachedFromWindow can reach both
	// parent and window. It is not deleted: the caller owns it from here on.
	if (child->fWindow != nullptr)
		child->_Detach();
	fChildren.erase(found);
	child->fParent = nullptr;
	return true;
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return nullptr;
	return fChildren[size_t(index)];
}

BView* BView::FindView(const char* name)
{
	if (name == nullptr)
		return nullptr;
	if (strcmp(Name(), name) == 0)
		return this;
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

void BView::MoveTo(float x, float y)
{
	fFrame.OffsetTo(x, y);
}

void BView::MoveBy(float dx, float dy)
{
	fFrame.OffsetBy(dx, dy);
}

void BView::ResizeTo(float width, float height)
{
	// A width is right minus left, so 0 still covers one pixel; anything below 0 is raised to 0.
	fFrame.right = fFrame.left + std::max(width, 0.0f);
	fFrame.bottom = fFrame.top + std::max(height, 0.0f);
}

void BView::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = fFrame.Width();
	if (height != nullptr)
		*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	float width = 0;
	float height = 0;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		fFont.SetFamilyAndStyle(family, style);
	}
	if (mask & B_FONT_SIZE)
		fFont.SetSize(font->Size());
}

void BView::GetFont(BFont* font) const
{
	if (font != nullptr)
		*font = fFont;
}

void BView::GetFontHeight(font_height* height) const
{
	fFont.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
	return fFont.StringWidth(string);
}

float BView::LineHeight() const
{
	font_height height;
	fFont.GetHeight(&height);
	return std::ceil(height.ascent + height.descent + height.leading);
}

void BView::SetViewColor(rgb_color color)
{
	fViewColor = color;
}

void BView::_Attach(BWindow* window)
{
	// The window and the handler are in place before the hook runs, and a parent's hook runs
	// before those of the children it already has.
	fWindow = window;
	window->AddHandler(this);
	AttachedToWindow();
	for (BView* child : fChildren)
		child->_Attach(window);
}

void BView::_Detach()
{
	// The window drops its pointers to the view first. fWindow is cleared last, as the hook may
	// use it and RemoveHandler is called through it.
	if (fWindow != nullptr)
		fWindow->_ViewLeaving(this);
	DetachedFromWindow();
	for (BView* child : fChildren) {
		if (child->fWindow != nullptr)
			child->_Detach();
	}
	if (fWindow != nullptr)
		fWindow->RemoveHandler(this);
	fWindow = nullptr;
}
