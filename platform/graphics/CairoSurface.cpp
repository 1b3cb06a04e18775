/*
 * Draws through cairo into an image in memory and turns that image into PNG. CairoSurface owns the
 * image, and CreateContext wraps a cairo context on it in a CairoContext, which maps each drawing
 * call to cairo. Shapes add to the current path until Fill, Stroke or Clip uses it up, while
 * colour, line width and caps stay set until changed or restored.
 */
#include "CairoSurface.h"

#include <cmath>
#include <cstring>
#include <new>

namespace BPrivate {

namespace {

class CairoContext : public DrawingContext {
public:
	explicit CairoContext(cairo_t* cr) :
		fCairo(cr)
	{
		// Metrics come unhinted from the font file; draw the same way.
		cairo_font_options_t* options = cairo_font_options_create();
		cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
		cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
		cairo_set_font_options(fCairo, options);
		cairo_font_options_destroy(options);
	}

	// The context owns fCairo from construction on.
	~CairoContext() override { cairo_destroy(fCairo); }

	void Save() override { cairo_save(fCairo); }
	void Restore() override { cairo_restore(fCairo); }
	void Translate(double x, double y) override { cairo_translate(fCairo, x, y); }

	void Clip(double x, double y, double width, double height) override
	{
		// Drops any path in progress, so only this rectangle clips. Cairo intersects it with the
		// clip already set; a wider clip comes back only through Restore.
		cairo_new_path(fCairo);
		cairo_rectangle(fCairo, x, y, width, height);
		cairo_clip(fCairo);
	}

	void SetColor(rgb_color color) override
	{
		// The colour's alpha is ignored.
		cairo_set_source_rgb(fCairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
	}

	void SetLineWidth(double width) override { cairo_set_line_width(fCairo, width); }

	void SetSquareCaps(bool square) override
	{
		cairo_set_line_cap(fCairo, square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
	}

	void MoveTo(double x, double y) override { cairo_move_to(fCairo, x, y); }
	void LineTo(double x, double y) override { cairo_line_to(fCairo, x, y); }

	void Rectangle(double x, double y, double width, double height) override
	{
		cairo_rectangle(fCairo, x, y, width, height);
	}

	void Arc(double cx, double cy, double radius) override
	{
		// Without a new sub-path cairo would draw a line from the current point to the start of
		// the circle.
		cairo_new_sub_path(fCairo);
		cairo_arc(fCairo, cx, cy, radius, 0, 2 * M_PI);
	}

	void Ellipse(double cx, double cy, double rx, double ry) override
	{
		if (rx == ry) {
			Arc(cx, cy, rx);
			return;
		}
		// Scaling by zero would put the cairo context into an error state that stops all later
		// drawing.
		if (rx <= 0 || ry <= 0)
			return;
		cairo_new_sub_path(fCairo);
		cairo_save(fCairo);
		cairo_translate(fCairo, cx, cy);
		cairo_scale(fCairo, rx, ry);
		cairo_arc(fCairo, 0, 0, 1, 0, 2 * M_PI);
		// Restored before any Stroke, so the line width is not stretched with the ellipse. The
		// path survives, as cairo does not keep it in the saved state.
		cairo_restore(fCairo);
	}

	void ClosePath() override { cairo_close_path(fCairo); }
	void Fill() override { cairo_fill(fCairo); }
	void Stroke() override { cairo_stroke(fCairo); }
	void Paint() override { cairo_paint(fCairo); }

	void ShowText(const FontSpec& font, double x, double y, const char* text) override
	{
		// Only the weight is taken from the style: "Bold Italic" is drawn bold and upright.
		bool bold = strstr(font.style, "Bold") != nullptr;
		cairo_select_font_face(fCairo, font.family, CAIRO_FONT_SLANT_NORMAL,
			bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
		cairo_set_font_size(fCairo, font.size);
		cairo_move_to(fCairo, x, y);
		cairo_show_text(fCairo, text);
		// Showing text leaves the current point at its end; clearing it keeps a following LineTo
		// from starting there.
		cairo_new_path(fCairo);
	}

private:
	cairo_t* fCairo;
};

}  // namespace

DrawingContext* CreateCairoContext(cairo_t* cr)
{
	// A failed cairo_create returns a context with an error status, not null.
	if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
		cairo_destroy(cr);
		return nullptr;
	}
	return new (std::nothrow) CairoContext(cr);
}

CairoSurface* CairoSurface::Create(int width, int height)
{
	// This format has no alpha, so the PNGs are opaque.
	cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
	if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
		cairo_surface_destroy(image);
		return nullptr;
	}
	CairoSurface* surface = new (std::nothrow) CairoSurface(image);
	if (surface == nullptr)
		cairo_surface_destroy(image);
	return surface;
}

CairoSurface::~CairoSurface()
{
	cairo_surface_destroy(fImage);
}

int CairoSurface::Width() const
{
	return cairo_image_surface_get_width(fImage);
}

int CairoSurface::Height() const
{
	return cairo_image_surface_get_height(fImage);
}

DrawingContext* CairoSurface::CreateContext()
{
	// The cairo context holds its own reference to the image.
	return CreateCairoContext(cairo_create(fImage));
}

status_t CairoSurface::WritePng(const char* path, const char** error)
{
	cairo_surface_flush(fImage);
	cairo_status_t status = cairo_surface_write_to_png(fImage, path);
	if (status != CAIRO_STATUS_SUCCESS) {
		*error = cairo_status_to_string(status);
		return B_ERROR;
	}
	return B_OK;
}

status_t CairoSurface::EncodePng(std::vector<uint8>* bytes, const char** error)
{
	cairo_surface_flush(fImage);
	bytes->clear();
	// Cairo calls this from C code, so a failed allocation is reported as a status and not thrown
	// through it.
	auto append = [](void* closure, const unsigned char* data, unsigned int length) {
		try {
			static_cast<std::vector<uint8>*>(closure)->insert(
				static_cast<std::vector<uint8>*>(closure)->end(), data, data + length);
		} catch (const std::bad_alloc&) {
			return CAIRO_STATUS_NO_MEMORY;
		}
		return CAIRO_STATUS_SUCCESS;
	};
	cairo_status_t status = cairo_surface_write_to_png_stream(fImage, append, bytes);
	// After a failure bytes may hold the beginning of a PNG.
	if (status != CAIRO_STATUS_SUCCESS) {
		*error = cairo_status_to_string(status);
		return B_ERROR;
	}
	return B_OK;
}

}  // namespace BPrivate
