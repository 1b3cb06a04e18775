#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Window.h"

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name),
	  fFrame(frame),
	  fResizingMode(resizingMode),
	  fFlags(flags),
	  fViewColor(ui_color(B_PANEL_BACKGROUND_COLOR))
{
}

BView::~BView()
{
	if (fParent != nullptr)
		fParent->RemoveChild(this);
	else if (fWindow != nullptr)
		_Detach();
	for (BView* child : fChildren) {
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

void BView::AddChild(BView* child)
{
	if (child == nullptr || child == this || child->fParent != nullptr
		|| child->fWindow != nullptr)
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
	fWindow = window;
	window->AddHandler(this);
	AttachedToWindow();
	for (BView* child : fChildren)
		child->_Attach(window);
}

void BView::_Detach()
{
	DetachedFromWindow();
	for (BView* child : fChildren) {
		if (child->fWindow != nullptr)
			child->_Detach();
	}
	if (fWindow != nullptr)
		fWindow->RemoveHandler(this);
	fWindow = nullptr;
}
