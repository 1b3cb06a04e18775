// Which pixels a transparency mode makes transparent, for the encoders that
// see whole images ("Best", animations): 0 none, 1 the chroma key's red,
// green and blue (its alpha never compared), 2 alpha below the threshold.
// Any other mode makes none transparent here; the encoders then give every
// pixel index 0, as the row encoder does.
#ifndef GIF_TRANSPARENCY_H
#define GIF_TRANSPARENCY_H

#include "GifSettings.h"

// pixel: blue, green, red, alpha.
inline bool IsTransparentPixel(const GifSettings& settings, const uint8* pixel)
{
	switch (Transparency(settings.transparency)) {
		case Transparency::ChromaKey:
			return pixel[2] == settings.chromakey.red && pixel[1] == settings.chromakey.green
				&& pixel[0] == settings.chromakey.blue;
		case Transparency::Alpha: return int32(pixel[3]) < settings.threshold;
		default: return false;
	}
}

#endif
