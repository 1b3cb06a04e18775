/*
 * Lets a test drive a view on a window's thread, make allocations fail after a chosen number, and
 * set the font size and settings directory through the environment. Act hands a job to a handler
 * in the window and returns once the job and the messages it queued are dealt with. The replaced
 * new operators go through Allocate, whose counters the whole process shares, so an armed failure
 * also hits other threads until it is disarmed.
 */
#include "PanelTesting.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "TestFiles.h"

class PanelWindow::Runner : public BHandler {
public:
	Runner() :
		BHandler("runner")
	{
	}

	void MessageReceived(BMessage*) override
	{
		if (job)
			job();
	}

	std::function<void()> job;
};

PanelWindow::PanelWindow(BView* view)
	// Off screen even where DISPLAY is set: the tests show nothing.
	:
	fWindow(new BWindow(BRect(0, 0, 400, 400), "panel", B_OFFSCREEN_WINDOW)),
	fView(view),
	fRunner(new Runner)
{
	fWindow->AddHandler(fRunner);
	fWindow->Lock();
	fWindow->AddChild(view);
	fWindow->Unlock();
	fWindow->Show();
}

PanelWindow::~PanelWindow()
{
	// Removed before Quit and deleted after it, so the window does not hold a deleted handler.
	fWindow->RemoveHandler(fRunner);
	fWindow->Quit();
	delete fRunner;
}

void PanelWindow::Act(const std::function<void()>& action)
{
	// Set before the post and cleared after the syncs, so the window thread does not read it while
	// it changes.
	fRunner->job = action;
	BMessage message(FourCC("RUN "));
	fWindow->PostMessage(&message, fRunner);
	// The first sync sees the action done, by when the messages it caused
	// are queued; the second sees them delivered.
	fWindow->Sync();
	fWindow->Sync();
	fRunner->job = nullptr;
}

namespace {

std::atomic<bool> sArmed{false};
std::atomic<size_t> sAllowed{0};
std::atomic<size_t> sRefused{0};

void* Allocate(size_t size)
{
	if (sArmed.load()) {
		if (sAllowed.load() == 0) {
			sRefused++;
			throw std::bad_alloc();
		}
		sAllowed--;
	}
	// malloc may return null for zero bytes, which operator new must not do.
	void* memory = malloc(size == 0 ? 1 : size);
	if (memory == nullptr)
		throw std::bad_alloc();
	return memory;
}

}  // namespace

void ArmAllocationFailure(size_t allowed)
{
	// Arming comes last, so counting starts from the new values. With 2 allowed, two allocations
	// pass and later ones are refused and counted.
	sAllowed = allowed;
	sRefused = 0;
	sArmed = true;
}

void DisarmAllocationFailure()
{
	sArmed = false;
}

size_t RefusedAllocations()
{
	return sRefused.load();
}

void SetOnScreenFontSize(float size)
{
	if (size <= 0)
		unsetenv("TRANSKIT_FONT_SIZE");
	else
		setenv("TRANSKIT_FONT_SIZE", std::to_string(size).c_str(), 1);
}

std::string UseTemporarySettingsDirectory()
{
	std::string dir = MakeTempDir("panel-settings");
	setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
	return dir + "/transkit/KX_Wicket";
}

void* operator new(size_t size)
{
	return Allocate(size);
}

void* operator new[](size_t size)
{
	return Allocate(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
	try {
		return Allocate(size);
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
	try {
		return Allocate(size);
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
}

void operator delete(void* memory) noexcept
{
	free(memory);
}

void operator delete[](void* memory) noexcept
{
	free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
	free(memory);
}

void operator delete[](void* memory, size_t) noexcept
{
	free(memory);
}

// cairo loads fontconfig's default configuration, which lives until the
// process ends and which LeakSanitizer cannot trace; it is no leak of ours.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PANEL_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PANEL_LEAK_CHECKED 1
#endif
#ifdef PANEL_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}
#endif
