#include "PanelRenderer.h"

#include <cstdlib>

bool HasDisplay()
{
	const char* display = getenv("DISPLAY");
	return display != nullptr && display[0] != '\0';
}

bool RenderWindowToPng(BWindow* window, const std::string& path, std::string* error)
{
	return window->SaveAsPng(path.c_str(), error) == B_OK;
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
