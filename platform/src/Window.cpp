#include "Window.h"

#include "View.h"

BWindow::BWindow(BRect frame, const char* title)
	: BLooper(title),
	  fFrame(frame),
	  fTopView(new BView(Bounds(), "top view", B_FOLLOW_NONE, 0))
{
	fTopView->_Attach(this);
}

BWindow::~BWindow()
{
	_StopThread();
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
}

bool BWindow::RemoveChild(BView* view)
{
	return fTopView->RemoveChild(view);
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
	Run();
}

void BWindow::Quit()
{
	_StopThread();
	delete this;
}
