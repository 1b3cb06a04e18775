// The interface kit's drawing, font and display back end. It lives in its own
// shared library, transkit/libtranskit-be-graphics.so beside libbe, which
// libbe opens with dlopen the first time something measures text, draws or
// shows a window: a process that only translates never loads cairo, pixman,
// fontconfig, FreeType or X11.
//
// Private to libbe and the back end, which are built together: the back end
// hands out one GraphicsBackEnd through the C symbol be_graphics_back_end.
//
// Coordinates here are cairo's: the pixel (x, y) covers the square from
// (x, y) to (x + 1, y + 1). The views' own conventions are applied in libbe.
#ifndef _GRAPHICS_BACK_END_H
#define _GRAPHICS_BACK_END_H

#include <functional>
#include <vector>

#include "Font.h"  // font_height
#include "GraphicsDefs.h"
#include "SupportDefs.h"

namespace BPrivate {

// A font as the back end sees it: family and style names and a size in pixels.
struct FontSpec {
	const char* family;
	const char* style;
	float size;
};

// One drawing pass on a surface: a path, a source colour and a clip, saved
// and restored as a stack.
class DrawingContext {
public:
	virtual ~DrawingContext() = default;

	virtual void Save() = 0;
	virtual void Restore() = 0;
	virtual void Translate(double x, double y) = 0;
	// Intersects the clip with the rectangle (x, y, width, height).
	virtual void Clip(double x, double y, double width, double height) = 0;

	virtual void SetColor(rgb_color color) = 0;
	virtual void SetLineWidth(double width) = 0;
	// Square caps make a stroke between two pixel centres cover both pixels.
	virtual void SetSquareCaps(bool square) = 0;

	virtual void MoveTo(double x, double y) = 0;
	virtual void LineTo(double x, double y) = 0;
	virtual void Rectangle(double x, double y, double width, double height) = 0;
	virtual void Arc(double cx, double cy, double radius) = 0;
	// An ellipse as a full arc scaled to the radii.
	virtual void Ellipse(double cx, double cy, double rx, double ry) = 0;
	virtual void ClosePath() = 0;
	virtual void Fill() = 0;
	virtual void Stroke() = 0;
	virtual void Paint() = 0;

	// Text in the font with the pen at (x, y) on the baseline, unhinted so
	// the glyphs lie where the font's metrics put them.
	virtual void ShowText(const FontSpec& font, double x, double y, const char* text) = 0;
};

// An image of width x height opaque pixels (cairo's RGB24).
class Surface {
public:
	virtual ~Surface() = default;
	virtual int Width() const = 0;
	virtual int Height() const = 0;
	// A new pass on the surface; the caller deletes it before the surface.
	virtual DrawingContext* CreateContext() = 0;
	// B_OK, or B_ERROR with the reason in error (a static string).
	virtual status_t WritePng(const char* path, const char** error) = 0;
	// The PNG file's bytes in memory, for the caller to write where it
	// wants; B_OK, or B_ERROR with the reason in error (a static string).
	virtual status_t EncodePng(std::vector<uint8>* bytes, const char** error) = 0;
};

// What the display tells a window, in window pixels.
struct DisplayEvent {
	enum Kind { kMouseDown, kMouseUp, kMouseMoved, kKeyDown, kExpose, kClose };
	Kind kind;
	int32 x = 0;
	int32 y = 0;
	int32 width = 0;  // kExpose: the damaged area
	int32 height = 0;
	int32 buttons = 0;  // B_PRIMARY_MOUSE_BUTTON ... after the event
	int32 clicks = 1;
	uint32 modifiers = 0;  // B_SHIFT_KEY, B_CONTROL_KEY
	int32 key = 0;  // the platform's key code: a byte of the key's text or B_LEFT_ARROW ...
	char bytes[8] = {};  // the key's text as UTF-8, NUL-terminated
};

// A window on the X display. Events arrive on a thread of the back end, which
// calls the sink for each; Present copies part of a surface to the window.
class DisplayWindow {
public:
	virtual ~DisplayWindow() = default;
	virtual void Show() = 0;
	virtual void Present(Surface* surface, int x, int y, int width, int height) = 0;
};

class GraphicsBackEnd {
public:
	virtual ~GraphicsBackEnd() = default;

	// Metrics of the font's file as FreeType reads it; false when no file is
	// found for the family and style.
	virtual bool GetHeight(const FontSpec& font, font_height* height) = 0;
	virtual bool StringWidth(const FontSpec& font, const char* string, float* width) = 0;

	// Null when the memory cannot be had.
	virtual Surface* CreateSurface(int width, int height) = 0;

	// Null when DISPLAY is unset or the display cannot be opened (error then
	// names the cause, a static string).
	virtual DisplayWindow* OpenWindow(const char* title, int width, int height,
		std::function<void(const DisplayEvent&)> sink, const char** error)
		= 0;
};

// The back end, loaded on first use; null when its library cannot be
// loaded (then text is measured by the fonts' fixed proportions and nothing
// can be drawn).
GraphicsBackEnd* graphics_back_end();

}  // namespace BPrivate

extern "C" BPrivate::GraphicsBackEnd* be_graphics_back_end();

#endif
