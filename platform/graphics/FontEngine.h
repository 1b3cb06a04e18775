// The back end's font engine: one FreeType library and the faces opened so
// far, found through fontconfig by family and style, measured unhinted so
// the metrics match what cairo draws with the same file.
#ifndef _FONT_ENGINE_H
#define _FONT_ENGINE_H

#include "GraphicsBackEnd.h"

namespace BPrivate {

bool EngineFontHeight(const FontSpec& font, font_height* height);
bool EngineStringWidth(const FontSpec& font, const char* string, float* width);

}  // namespace BPrivate

#endif
