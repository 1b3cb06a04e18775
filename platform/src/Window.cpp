/*
 * Runs a window: a tree of views under fTopView, drawn into one surface and shown on a display
 * when there is one. Display events arrive on the display's thread, are posted as messages and
 * reach MessageReceived, which passes mouse and key input to the pop-up, the view holding the
 * mouse or the focused view. Changed areas gather in fDirty until an update message draws them
 * through _DrawArea; saving a PNG draws the whole window instead. fFocus, fMouseView, fLastMoved
 * and fPopUp are plain pointers to views, which _ViewLeaving clears as a view is detached.
 */
#include "Window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "AppDefs.h"
#include "DataIO.h"
#include "GraphicsBackEnd.h"
#include "View.h"

using BPrivate::DisplayEvent;

namespace {

BRect Union(BRect a, BRect b)
{
	if (!a.IsValid())
		return b;
	return BRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
		std::max(a.bottom, b.bottom));
}

BPoint WhereOf(const BMessage* message)
{
	int32 x = 0;
	int32 y = 0;
	message->FindInt32("be:x", &x);
	message->FindInt32("be:y", &y);
	return BPoint(float(x), float(y));
}

}  // namespace

BWindow::BWindow(BRect frame, const char* title, uint32 flags) :
	BLooper(title),
	fFrame(frame),
	fFlags(flags),
	fTopView(new BView(Bounds(), "top view", B_FOLLOW_NONE, 0))
{
	// fTopView has no parent, so it is attached here directly. Its frame starts at (0, 0), which
	// makes its coordinates the window's.
	fTopView->_Attach(this);
}

BWindow::~BWindow()
{
	_StopThread();
	// The display's thread posts to the window; it ends before the views go.
	fDisplay.reset();
	// The pop-up is detached but not deleted, as the window does not own it.
	if (fPopUp != nullptr)
		ClosePopUp();
	fTopView->_Detach();
	delete fTopView;
}

BRect BWindow::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

const char* BWindow::Title() const
{
	return Name();
}

void BWindow::AddChild(BView* view)
{
	fTopView->AddChild(view);
	if (view != nullptr && view->Parent() == fTopView)
		view->Invalidate();
}

bool BWindow::RemoveChild(BView* view)
{
	bool removed = fTopView->RemoveChild(view);
	if (removed)
		_Invalidate(Bounds());
	return removed;
}

int32 BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	for (int32 i = 0; i < fTopView->CountChildren(); i++) {
		if (BView* found = fTopView->ChildAt(i)->FindView(name))
			return found;
	}
	return nullptr;
}

void BWindow::Show()
{
	std::string error;
	Show(&error);
}

status_t BWindow::Show(std::string* error)
{
	status_t status = B_OK;
	const char* display = getenv("DISPLAY");
	if ((fFlags & B_OFFSCREEN_WINDOW) == 0 && display != nullptr && display[0] != '\0'
		&& fDisplay == nullptr) {
		BPrivate::GraphicsBackEnd* backEnd = BPrivate::graphics_back_end();
		const char* reason = "the drawing back end cannot be loaded";
		// Making the surface also draws it in full, which runs the views' Draw, so the window is
		// locked for it.
		Lock();
		bool drawn = _EnsureSurface();
		Unlock();
		if (backEnd != nullptr && drawn) {
			fDisplay.reset(backEnd->OpenWindow(
				Title(), fSurface->Width(), fSurface->Height(),
				[this](const DisplayEvent& event) { _DisplayEvent(&event); }, &reason));
		}
		if (fDisplay == nullptr) {
			if (error != nullptr)
				*error = reason;
			status = B_ERROR;
		} else {
			fDisplay->Show();
		}
	}
	// The message loop starts even when opening the display failed, so posted messages are still
	// handled; status and error report the failure.
	Run();
	return status;
}

void BWindow::Quit()
{
	_StopThread();
	delete this;
}

bool BWindow::QuitRequested()
{
	return true;
}

void BWindow::WaitForQuitRequest()
{
	std::unique_lock<std::mutex> lock(fQuitLock);
	// The flag covers a request accepted before the wait began, which then returns at once, and
	// wake-ups without a cause.
	fQuitChanged.wait(lock, [this] { return fQuitAccepted; });
}

// Runs on the display's thread: each event becomes a message for the window.
void BWindow::_DisplayEvent(const void* data)
{
	const auto& event = *static_cast<const DisplayEvent*>(data);
	BMessage message;
	switch (event.kind) {
		case DisplayEvent::kMouseDown: message.what = B_MOUSE_DOWN; break;
		case DisplayEvent::kMouseUp: message.what = B_MOUSE_UP; break;
		case DisplayEvent::kMouseMoved: message.what = B_MOUSE_MOVED; break;
		case DisplayEvent::kKeyDown: message.what = B_KEY_DOWN; break;
		case DisplayEvent::kExpose: message.what = _UPDATE_; break;
		case DisplayEvent::kClose: message.what = B_QUIT_REQUESTED; break;
	}
	message.AddInt32("be:x", event.x);
	message.AddInt32("be:y", event.y);
	// The size marks an expose: _UPDATE_ messages posted by _Invalidate have none, and
	// MessageReceived tells the two apart by that.
	if (event.kind == DisplayEvent::kExpose) {
		message.AddInt32("be:width", event.width);
		message.AddInt32("be:height", event.height);
	} else if (event.kind == DisplayEvent::kKeyDown) {
		message.AddString("bytes", event.bytes);
		message.AddInt32("key", event.key);
		message.AddInt32("modifiers", int32(event.modifiers));
	} else if (event.kind != DisplayEvent::kClose) {
		message.AddInt32("buttons", event.buttons);
		message.AddInt32("clicks", event.clicks);
		message.AddInt32("modifiers", int32(event.modifiers));
	}
	PostMessage(&message);
}

void BWindow::MessageReceived(BMessage* message)
{
	// Kept so that _NavigateFrom can read the modifiers; the outer message is put back in case a
	// handler dispatches another one inside.
	BMessage* outer = fCurrentMessage;
	fCurrentMessage = message;
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED: _HandleMouse(message); break;
		case B_KEY_DOWN: _HandleKey(message); break;
		case _UPDATE_: {
			int32 width = 0;
			int32 height = 0;
			if (message->FindInt32("be:width", &width) == B_OK
				&& message->FindInt32("be:height", &height) == B_OK && width > 0 && height > 0) {
				// The display lost part of the window: draw it again.
				BPoint where = WhereOf(message);
				_Invalidate(BRect(where.x, where.y, where.x + float(width) - 1,
					where.y + float(height) - 1));
			}
			// Cleared before drawing, so that an Invalidate made from a Draw can post the next
			// update.
			fUpdatePosted = false;
			UpdateIfNeeded();
			break;
		}
		case B_QUIT_REQUESTED:
			if (QuitRequested()) {
				std::lock_guard<std::mutex> lock(fQuitLock);
				fQuitAccepted = true;
				fQuitChanged.notify_all();
			}
			break;
		default: break;
	}
	fCurrentMessage = outer;
}

void BWindow::_HandleMouse(BMessage* message)
{
	BPoint where = WhereOf(message);
	int32 buttons = 0;
	message->FindInt32("buttons", &buttons);
	if (message->what == B_MOUSE_DOWN) {
		if (fMouseView != nullptr)
			return;  // a second button while the first is held
		BView* view = nullptr;
		if (fPopUp != nullptr) {
			// A click outside the pop-up closes it and goes nowhere.
			view = fPopUp->_ViewAt(where);
			if (view == nullptr) {
				ClosePopUp();
				return;
			}
		} else {
			view = fTopView->_ViewAt(where);
		}
		if (view == nullptr || view == fTopView)
			return;
		// Set before the call: if MouseDown takes the view out of the window, _ViewLeaving can
		// still clear it. Until a button is released, moves go to this view wherever the mouse is.
		fMouseView = view;
		view->MouseDown(view->ConvertFromWindow(where));
		return;
	}
	if (message->what == B_MOUSE_UP) {
		BView* view = fMouseView;
		fMouseView = nullptr;
		if (view != nullptr)
			view->MouseUp(view->ConvertFromWindow(where));
		return;
	}
	// Moves go to the view holding the mouse, else to the view under it.
	BView* view = fMouseView;
	if (view == nullptr) {
		view = fPopUp != nullptr ? fPopUp->_ViewAt(where) : fTopView->_ViewAt(where);
		if (fLastMoved != nullptr && fLastMoved != view)
			fLastMoved->MouseMoved(fLastMoved->ConvertFromWindow(where), B_EXITED_VIEW, nullptr);
		uint32 transit = view != fLastMoved ? B_ENTERED_VIEW : B_INSIDE_VIEW;
		fLastMoved = view;
		if (view != nullptr)
			view->MouseMoved(view->ConvertFromWindow(where), transit, nullptr);
		return;
	}
	// While the mouse is held, the view is told inside or outside instead of entered or exited,
	// and fLastMoved stays as it was.
	BPoint local = view->ConvertFromWindow(where);
	BRect bounds = view->Bounds();
	bool inside
		= local.x >= 0 && local.y >= 0 && local.x <= bounds.right && local.y <= bounds.bottom;
	view->MouseMoved(local, inside ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, nullptr);
}

void BWindow::_HandleKey(BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr || bytes[0] == '\0')
		return;
	int32 length = int32(strlen(bytes));
	// An open pop-up takes the keys, else the focused view does; with neither, Tab gives some view
	// the focus.
	if (fPopUp != nullptr) {
		fPopUp->KeyDown(bytes, length);
		return;
	}
	if (fFocus != nullptr) {
		fFocus->KeyDown(bytes, length);
		return;
	}
	if (length == 1 && bytes[0] == B_TAB)
		_NavigateFrom(nullptr);
}

void BWindow::_NavigateFrom(BView* view)
{
	std::vector<BView*> views;
	fTopView->_CollectNavigable(&views);
	if (views.empty())
		return;
	int32 modifiers = 0;
	if (fCurrentMessage != nullptr)
		fCurrentMessage->FindInt32("modifiers", &modifiers);
	bool backwards = (modifiers & B_SHIFT_KEY) != 0;
	auto at = std::find(views.begin(), views.end(), view);
	size_t next;
	// With three views, forwards from the last gives (2 + 1) % 3 = 0, and backwards from the first
	// gives 2. A null view, or one not in the list, starts with the first forwards and the last
	// backwards.
	if (at == views.end())
		next = backwards ? views.size() - 1 : 0;
	else if (backwards)
		next = at == views.begin() ? views.size() - 1 : size_t(at - views.begin()) - 1;
	else
		next = (size_t(at - views.begin()) + 1) % views.size();
	views[next]->MakeFocus(true);
}

void BWindow::_SetFocus(BView* view, bool focus)
{
	if (focus) {
		if (fFocus == view)
			return;
		// BView::MakeFocus(false) comes back to this method, which clears fFocus and redraws the
		// old view.
		BView* old = fFocus;
		if (old != nullptr)
			old->MakeFocus(false);  // lets it commit what it holds
		fFocus = view;
		view->Invalidate();
	} else if (fFocus == view) {
		fFocus = nullptr;
		view->Invalidate();
	}
}

void BWindow::_ViewLeaving(BView* view)
{
	// Called from _Detach, so that these pointers do not outlive the view's stay in the window.
	if (fFocus == view)
		fFocus = nullptr;
	if (fMouseView == view)
		fMouseView = nullptr;
	if (fLastMoved == view)
		fLastMoved = nullptr;
	if (fPopUp == view)
		fPopUp = nullptr;
}

void BWindow::OpenPopUp(BView* popUp)
{
	if (popUp == nullptr || fPopUp != nullptr || popUp->Window() != nullptr)
		return;
	popUp->_Attach(this);
	fPopUp = popUp;
	_Invalidate(popUp->Frame());
}

void BWindow::ClosePopUp()
{
	BView* popUp = fPopUp;
	if (popUp == nullptr)
		return;
	// Cleared first, so a ClosePopUp made from DetachedFromWindow finds nothing left to close.
	fPopUp = nullptr;
	_Invalidate(popUp->Frame());
	popUp->_Detach();
}

void BWindow::_Invalidate(BRect rect)
{
	// One rectangle holds all changes: 0 to 9 and 90 to 99 become 0 to 99. One pending update
	// message is enough for them; if posting fails, the flag stays false and the next call tries
	// again.
	fDirty = Union(fDirty, rect);
	if (!fUpdatePosted && IsRunning()) {
		BMessage update(_UPDATE_);
		if (PostMessage(&update) == B_OK)
			fUpdatePosted = true;
	}
}

bool BWindow::_EnsureSurface()
{
	if (fSurface != nullptr)
		return true;
	BPrivate::GraphicsBackEnd* backEnd = BPrivate::graphics_back_end();
	BRect bounds = Bounds();
	// Frames are inclusive: a width of 99 needs 100 pixels, and 99.5 rounds up to 101.
	int width = int(std::ceil(bounds.Width())) + 1;
	int height = int(std::ceil(bounds.Height())) + 1;
	if (backEnd == nullptr || width <= 0 || height <= 0 || width > 8192 || height > 8192)
		return false;
	fSurface.reset(backEnd->CreateSurface(width, height));
	if (fSurface == nullptr)
		return false;
	// A new surface is drawn whole, which covers the older dirty area; clearing it before drawing
	// keeps what a Draw invalidates.
	fDirty = BRect();
	_DrawArea(BRect(0, 0, float(width - 1), float(height - 1)));
	return true;
}

void BWindow::UpdateIfNeeded()
{
	if (!fDirty.IsValid())
		return;
	// Dropping the area without a surface loses nothing, since _EnsureSurface draws everything
	// when it makes one.
	BRect dirty = fDirty;
	fDirty = BRect();
	// Without a display nothing is drawn until someone asks for the pixels.
	if (fSurface == nullptr)
		return;
	// Whole pixels, within the surface.
	BRect area(std::max(0.0f, std::floor(dirty.left)), std::max(0.0f, std::floor(dirty.top)),
		std::min(float(fSurface->Width() - 1), std::ceil(dirty.right) + 1),
		std::min(float(fSurface->Height() - 1), std::ceil(dirty.bottom) + 1));
	// A dirty x range of 2.3 to 7.2 has become 2 to 9 above; an area wholly outside the surface
	// comes out invalid.
	if (!area.IsValid())
		return;
	_DrawArea(area);
	if (fDisplay != nullptr)
		fDisplay->Present(fSurface.get(), int(area.left), int(area.top), int(area.Width()) + 1,
			int(area.Height()) + 1);
}

void BWindow::_DrawArea(BRect area)
{
	std::unique_ptr<BPrivate::DrawingContext> context(fSurface->CreateContext());
	if (context == nullptr)
		return;
	context->Clip(area.left, area.top, double(area.Width()) + 1, double(area.Height()) + 1);
	// The area starts out black, as a new surface, so that drawing it again
	// gives the same pixels where views cover pixels only in part. The top
	// view is the window's own and paints nothing: the views it holds cover
	// what the window shows.
	context->SetColor(rgb_color{0, 0, 0, 255});
	context->Paint();
	fTopView->_Draw(context.get(), area, false);
	if (fPopUp != nullptr)
		fPopUp->_Draw(context.get(), area, true);
}

status_t BWindow::SaveAsPng(const char* path, std::string* error)
{
	// error must not be null: on failure it is written without a check, here and in _DrawAll.
	if (!_DrawAll(error))
		return B_ERROR;
	const char* reason = nullptr;
	if (fSurface->WritePng(path, &reason) != B_OK) {
		*error = std::string("cannot write ") + path + ": " + reason;
		return B_ERROR;
	}
	return B_OK;
}

status_t BWindow::SaveAsPng(BPositionIO* stream, std::string* error)
{
	if (!_DrawAll(error))
		return B_ERROR;
	// The whole PNG is encoded in memory first, so a failure there leaves the stream untouched.
	std::vector<uint8> bytes;
	const char* reason = nullptr;
	if (fSurface->EncodePng(&bytes, &reason) != B_OK) {
		*error = std::string("cannot encode the PNG: ") + reason;
		return B_ERROR;
	}
	for (size_t done = 0; done < bytes.size();) {
		ssize_t written = stream->Write(bytes.data() + done, bytes.size() - done);
		// After a short write the loop goes on with the rest: 600 of 1000 bytes leaves 400. A
		// write of 0 would repeat for ever, so it ends as a full device.
		if (written <= 0) {
			*error = "cannot write";
			return written < 0 ? status_t(written) : B_DEVICE_FULL;
		}
		done += size_t(written);
	}
	return B_OK;
}

bool BWindow::_DrawAll(std::string* error)
{
	if (!_EnsureSurface()) {
		*error = "the window cannot be drawn (no drawing back end, or a size beyond 8192)";
		return false;
	}
	// Draws everything, not just fDirty, so that changes made without Invalidate show as well.
	fDirty = BRect();
	_DrawArea(BRect(0, 0, float(fSurface->Width() - 1), float(fSurface->Height() - 1)));
	return true;
}
