#include "PanelRenderer.h"

#include <cstdlib>

#include "OutputFile.h"
#include "StatusName.h"

bool HasDisplay()
{
	const char* display = getenv("DISPLAY");
	return display != nullptr && display[0] != '\0';
}

bool RenderWindowToPng(BWindow* window, const std::string& path, std::string* error)
{
	// Written as translate writes OUT: whole or not at all.
	OutputFile file;
	if (file.Open(path, error) != B_OK)
		return false;
	std::string reason;
	status_t status = window->SaveAsPng(file.Stream(), &reason);
	if (status != B_OK) {
		file.Discard();
		*error = OutputName(path) + ": " + reason + ": "
			+ (status == B_ERROR ? DescribeStatus(status) : StatusMessage(status));
		return false;
	}
	return file.Commit(error) == B_OK;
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
