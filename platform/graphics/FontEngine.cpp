/*
 * Measures text from font files: fontconfig picks a file for a family and style, FreeType opens
 * it, and the face's design units are scaled to the requested size. Both measuring functions hand
 * a lambda to one process-wide engine, which finds or opens the face and runs the lambda with its
 * lock held. The lambda's flag becomes the return value, so a false result means that the output
 * was not written.
 */
#include "FontEngine.h"

#include <cstdio>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <mutex>

#include "Utf8.h"

namespace BPrivate {

namespace {

void CopyName(char* to, const char* from, size_t size)
{
	snprintf(to, size, "%s", from);
}

// Shared by every thread of the process and so guarded by its own lock;
// faces stay open until the process ends.
class FontEngine {
public:
	static FontEngine& Default()
	{
		// Built by the first caller; C++ makes other threads wait until that is done.
		static FontEngine engine;
		return engine;
	}

	// Calls use(face) under the lock; face is null when the font cannot be had.
	template<typename Use>
	void WithFace(const char* family, const char* style, Use use)
	{
		// The lock covers the callback as well as the lookup, since a FreeType face must not be
		// used by two threads at once. The mutex is not recursive, so a callback must not call
		// WithFace again.
		std::lock_guard<std::mutex> lock(fLock);
		use(_Find(family, style));
	}

private:
	static constexpr int kMaxFaces = 8;
	static constexpr size_t kNameLength = 64;

	struct Face {
		char family[kNameLength];
		char style[kNameLength];
		FT_Face face;  // null when no file was found
	};

	// The engine keeps a fontconfig configuration of its own, so that it can
	// release everything it took when the process ends.
	FontEngine() :
		fConfig(FcInitLoadConfigAndFonts())
	{
		if (FT_Init_FreeType(&fLibrary) != 0)
			fLibrary = nullptr;
	}

	~FontEngine()
	{
		// Faces go before the library, because FT_Done_FreeType destroys the faces still open and
		// their pointers would then dangle.
		for (int i = 0; i < fFaceCount; i++) {
			if (fFaces[i].face != nullptr)
				FT_Done_Face(fFaces[i].face);
		}
		if (fLibrary != nullptr)
			FT_Done_FreeType(fLibrary);
		if (fConfig != nullptr)
			FcConfigDestroy(fConfig);
	}

	FT_Face _Find(const char* family, const char* style)
	{
		for (int i = 0; i < fFaceCount; i++) {
			if (strcmp(fFaces[i].family, family) == 0 && strcmp(fFaces[i].style, style) == 0)
				return fFaces[i].face;
		}
		FT_Face face = _Open(family, style);
		// A failed search is stored too, as a null face, so asking again for a missing font does
		// not go back to fontconfig.
		if (fFaceCount < kMaxFaces) {
			Face& entry = fFaces[fFaceCount++];
			CopyName(entry.family, family, sizeof(entry.family));
			CopyName(entry.style, style, sizeof(entry.style));
			entry.face = face;
		}
		return face;
	}

	FT_Face _Open(const char* family, const char* style)
	{
		if (fLibrary == nullptr || fConfig == nullptr)
			return nullptr;
		FcPattern* pattern = FcPatternCreate();
		if (pattern == nullptr)
			return nullptr;
		FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
		FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
		// FcFontMatch expects a pattern that has been through both substitutions, the
		// configuration's rules first and then the defaults.
		FcConfigSubstitute(fConfig, pattern, FcMatchPattern);
		FcDefaultSubstitute(pattern);
		FcResult result;
		FcPattern* match = FcFontMatch(fConfig, pattern, &result);
		FcPatternDestroy(pattern);
		if (match == nullptr)
			return nullptr;
		// The string belongs to the match, so the face is opened before the match is destroyed.
		FcChar8* file = nullptr;
		int index = 0;
		FT_Face face = nullptr;
		if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
			// The index selects a face within a collection file; it stays 0 when the pattern has
			// none.
			FcPatternGetInteger(match, FC_INDEX, 0, &index);
			if (FT_New_Face(fLibrary, reinterpret_cast<const char*>(file), index, &face) != 0)
				face = nullptr;
		}
		FcPatternDestroy(match);
		return face;
	}

	std::mutex fLock;
	FcConfig* fConfig = nullptr;
	FT_Library fLibrary = nullptr;
	Face fFaces[kMaxFaces];
	int fFaceCount = 0;
};

}  // namespace

bool EngineFontHeight(const FontSpec& font, font_height* height)
{
	bool found = false;
	FontEngine::Default().WithFace(font.family, font.style, [&](FT_Face face) {
		if (face == nullptr || face->units_per_EM == 0)
			return;
		// With 1000 units per em and size 12 the scale is 0.012: ascender 800 gives 9.6, descender
		// -200 gives 2.4, and height 1200 gives 14.4, which leaves a leading of 2.4.
		float scale = font.size / float(face->units_per_EM);
		float ascent = float(face->ascender) * scale;
		// FreeType counts below the baseline as negative, while font_height takes a positive
		// descent.
		float descent = -float(face->descender) * scale;
		float leading = float(face->height) * scale - ascent - descent;
		*height = {ascent, descent, leading > 0 ? leading : 0};
		found = true;
	});
	return found;
}

bool EngineStringWidth(const FontSpec& font, const char* string, float* width)
{
	bool found = false;
	FontEngine::Default().WithFace(font.family, font.style, [&](FT_Face face) {
		if (face == nullptr || face->units_per_EM == 0)
			return;
		const unsigned char* text = reinterpret_cast<const unsigned char*>(string);
		FT_Fixed units = 0;
		while (*text != '\0') {
			FT_UInt glyph = FT_Get_Char_Index(face, NextCodePoint(text));
			FT_Fixed advance = 0;
			// FT_LOAD_NO_SCALE gives whole design units, so the sum is exact and is scaled once:
			// 1500 units at size 12 with 1000 per em make 18. A glyph without an advance adds
			// nothing.
			if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
				units += advance;
		}
		*width = float(units) * font.size / float(face->units_per_EM);
		found = true;
	});
	return found;
}

}  // namespace BPrivate
