/*
 * Holds a font as a family, a style and a size, and measures text with it. Measuring goes to the
 * graphics back end first and falls back to fixed proportions of the size when there is no back
 * end or it reports failure. So heights and widths can be had without a display.
 */
#include "Font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GraphicsBackEnd.h"
#include "Utf8.h"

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

float OnScreenSize()
{
	const char* text = getenv("TRANSKIT_FONT_SIZE");
	if (text == nullptr || text[0] == '\0')
		return kDefaultSize;
	char* end = nullptr;
	double size = strtod(text, &end);
	// The whole text must be a number from 4 to 96: "14" gives 14, while "14px" and "3" give 12.
	// The negated test also turns down NaN.
	if (*end != '\0' || !(size >= 4 && size <= 96))
		return kDefaultSize;
	return float(size);
}

}  // namespace

BFont::BFont() :
	fSize(OnScreenSize())
{
	CopyName(fFamily, kPlainFamily, sizeof(fFamily));
	CopyName(fStyle, kPlainStyle, sizeof(fStyle));
}

void BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	// A null name keeps the current one, so either part can be changed alone.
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
	// Zero, negative and NaN sizes leave the old size in place.
	if (size > 0)
		fSize = size;
}

void BFont::GetHeight(font_height* height) const
{
	if (height == nullptr)
		return;
	BPrivate::GraphicsBackEnd* backEnd = BPrivate::graphics_back_end();
	if (backEnd == nullptr || !backEnd->GetHeight({fFamily, fStyle, fSize}, height))
		*height = {0.76f * fSize, 0.24f * fSize, 0.16f * fSize};
}

float BFont::StringWidth(const char* string) const
{
	if (string == nullptr)
		return 0;
	float width = 0;
	BPrivate::GraphicsBackEnd* backEnd = BPrivate::graphics_back_end();
	if (backEnd != nullptr && backEnd->StringWidth({fFamily, fStyle, fSize}, string, &width))
		return width;
	const unsigned char* text = reinterpret_cast<const unsigned char*>(string);
	// Counts code points, not bytes, so a multi-byte character is one step: five characters at
	// size 12 come to 5 * 7.2 = 36.
	while (*text != '\0') {
		BPrivate::NextCodePoint(text);
		width += 0.6f * fSize;
	}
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
