// Surfaces and drawing passes on cairo image surfaces.
#ifndef _CAIRO_SURFACE_H
#define _CAIRO_SURFACE_H

#include <cairo.h>

#include "GraphicsBackEnd.h"

namespace BPrivate {

class CairoSurface : public Surface {
public:
	// Null when cairo cannot make the image.
	static CairoSurface* Create(int width, int height);
	~CairoSurface() override;

	int Width() const override;
	int Height() const override;
	DrawingContext* CreateContext() override;
	status_t WritePng(const char* path, const char** error) override;
	status_t EncodePng(std::vector<uint8>* bytes, const char** error) override;

	cairo_surface_t* Image() const { return fImage; }

private:
	explicit CairoSurface(cairo_surface_t* image) :
		fImage(image)
	{
	}

	cairo_surface_t* fImage;
};

// A pass with the given cairo context (the pass destroys it).
DrawingContext* CreateCairoContext(cairo_t* cr);

}  // namespace BPrivate

#endif
