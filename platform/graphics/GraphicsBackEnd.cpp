// The entry of libtranskit-be-graphics.so: the one back end libbe asks for.
#include "GraphicsBackEnd.h"

#include "CairoSurface.h"
#include "FontEngine.h"
#include "XDisplayWindow.h"

namespace BPrivate {

namespace {

// Holds no state of its own: font measuring, surfaces and windows are each forwarded to the engine
// that does the work, and results and errors pass back unchanged.
class CairoBackEnd : public GraphicsBackEnd {
public:
	bool GetHeight(const FontSpec& font, font_height* height) override
	{
		return EngineFontHeight(font, height);
	}

	bool StringWidth(const FontSpec& font, const char* string, float* width) override
	{
		return EngineStringWidth(font, string, width);
	}

	Surface* CreateSurface(int width, int height) override
	{
		return CairoSurface::Create(width, height);
	}

	DisplayWindow* OpenWindow(const char* title, int width, int height,
		std::function<void(const DisplayEvent&)> sink, const char** error) override
	{
		return OpenXDisplayWindow(title, width, height, std::move(sink), error);
	}
};

}  // namespace

}  // namespace BPrivate

// C linkage keeps the symbol's name unmangled, and default visibility exports it even from a build
// that hides symbols.
extern "C" __attribute__((visibility("default"))) BPrivate::GraphicsBackEnd* be_graphics_back_end()
{
	// Built on the first call and shared by every later one; callers must not delete it.
	static BPrivate::CairoBackEnd backEnd;
	return &backEnd;
}
