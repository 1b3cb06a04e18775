#include "Font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <mutex>

namespace {

constexpr float kDefaultSize = 12;
constexpr char kPlainFamily[] = "DejaVu Sans";
constexpr char kPlainStyle[] = "Book";
constexpr char kBoldStyle[] = "Bold";

// Copies a NUL-terminated name into a fixed buffer, cutting it if needed.
void CopyName(char* to, const char* from, size_t size)
{
	snprintf(to, size, "%s", from);
}

// The platform's font engine: one FreeType library and the faces opened so
// far, by family and style. Shared by every thread of the process and so
// guarded by its own lock; faces stay open until the process ends.
class FontEngine {
public:
	struct Face {
		font_family family;
		font_style style;
		FT_Face face;  // null when no file was found
	};

	static FontEngine& Default()
	{
		static FontEngine engine;
		return engine;
	}

	// Calls use(face) under the lock; face is null when the font cannot be had.
	template<typename Use>
	void WithFace(const char* family, const char* style, Use use)
	{
		std::lock_guard<std::mutex> lock(fLock);
		use(_Find(family, style));
	}

private:
	static constexpr int kMaxFaces = 8;

	// The engine keeps a fontconfig configuration of its own, so that it can
	// release everything it took when the process ends.
	FontEngine()
		: fConfig(FcInitLoadConfigAndFonts())
	{
		if (FT_Init_FreeType(&fLibrary) != 0)
			fLibrary = nullptr;
	}

	~FontEngine()
	{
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
		FcConfigSubstitute(fConfig, pattern, FcMatchPattern);
		FcDefaultSubstitute(pattern);
		FcResult result;
		FcPattern* match = FcFontMatch(fConfig, pattern, &result);
		FcPatternDestroy(pattern);
		if (match == nullptr)
			return nullptr;
		FcChar8* file = nullptr;
		int index = 0;
		FT_Face face = nullptr;
		if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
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

float OnScreenSize()
{
	const char* text = getenv("TRANSKIT_FONT_SIZE");
	if (text == nullptr || text[0] == '\0')
		return kDefaultSize;
	char* end = nullptr;
	double size = strtod(text, &end);
	if (*end != '\0' || !(size >= 4 && size <= 96))
		return kDefaultSize;
	return float(size);
}

// Decodes one UTF-8 sequence; malformed bytes count as U+FFFD.
uint32 NextCodePoint(const unsigned char*& text)
{
	uint32 c = *text++;
	if (c < 0x80)
		return c;
	int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
	if (extra < 0)
		return 0xFFFD;
	uint32 code = c & (0x3F >> extra);
	for (int i = 0; i < extra; i++) {
		if ((*text & 0xC0) != 0x80)
			return 0xFFFD;
		code = (code << 6) | (*text++ & 0x3F);
	}
	return code;
}

}  // namespace

BFont::BFont()
	: fSize(OnScreenSize())
{
	CopyName(fFamily, kPlainFamily, sizeof(fFamily));
	CopyName(fStyle, kPlainStyle, sizeof(fStyle));
}

void BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	if (family != nullptr)
		CopyName(fFamily, family, sizeof(fFamily));
	if (style != nullptr)
		CopyName(fStyle, style, sizeof(fStyle));
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != nullptr)
		CopyName(*family, fFamily, sizeof(*family));
	if (style != nullptr)
		CopyName(*style, fStyle, sizeof(*style));
}

void BFont::SetSize(float size)
{
	if (size > 0)
		fSize = size;
}

void BFont::GetHeight(font_height* height) const
{
	if (height == nullptr)
		return;
	*height = {0.76f * fSize, 0.24f * fSize, 0.16f * fSize};
	FontEngine::Default().WithFace(fFamily, fStyle, [&](FT_Face face) {
		if (face == nullptr || face->units_per_EM == 0)
			return;
		float scale = fSize / float(face->units_per_EM);
		float ascent = float(face->ascender) * scale;
		float descent = -float(face->descender) * scale;
		float leading = float(face->height) * scale - ascent - descent;
		*height = {ascent, descent, leading > 0 ? leading : 0};
	});
}

float BFont::StringWidth(const char* string) const
{
	if (string == nullptr)
		return 0;
	float width = 0;
	FontEngine::Default().WithFace(fFamily, fStyle, [&](FT_Face face) {
		const unsigned char* text = reinterpret_cast<const unsigned char*>(string);
		if (face == nullptr || face->units_per_EM == 0) {
			while (*text != '\0') {
				NextCodePoint(text);
				width += 0.6f * fSize;
			}
			return;
		}
		FT_Fixed units = 0;
		while (*text != '\0') {
			FT_UInt glyph = FT_Get_Char_Index(face, NextCodePoint(text));
			FT_Fixed advance = 0;
			if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
				units += advance;
		}
		width = float(units) * fSize / float(face->units_per_EM);
	});
	return width;
}

bool BFont::operator==(const BFont& other) const
{
	return strcmp(fFamily, other.fFamily) == 0 && strcmp(fStyle, other.fStyle) == 0
		&& fSize == other.fSize;
}

void GetOurOnScreenPlainFont(BFont* font)
{
	if (font != nullptr)
		*font = BFont();
}

void GetOurOnScreenBoldFont(BFont* font)
{
	if (font == nullptr)
		return;
	*font = BFont();
	font->SetFamilyAndStyle(kPlainFamily, kBoldStyle);
}
