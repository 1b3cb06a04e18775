// Fonts of the interface kit. A BFont names a family, a style and a size in
// pixels (points at 72 dpi); its metrics are measured from the font file that
// fontconfig finds for the family and style, with FreeType, unhinted, so they
// match what cairo draws with the same file.
//
// The on-screen fonts are DejaVu Sans ("Book") and DejaVu Sans Bold at 12,
// or at the size given by the environment variable TRANSKIT_FONT_SIZE (4 to
// 96) when it is set, so layouts can be tried with small and wide fonts.
// Where no font file can be found, metrics fall back to fixed proportions of
// the size (ascent 0.76, descent 0.24, leading 0.16, 0.6 per character), so
// a panel can still be built.
#ifndef _FONT_H
#define _FONT_H

#include "SupportDefs.h"

enum {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_ALL = 0x000000FF,
};

constexpr size_t B_FONT_FAMILY_LENGTH = 63;
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_FAMILY_LENGTH + 1];

struct font_height {
	float ascent;
	float descent;
	float leading;
};

class BFont {
public:
	// The on-screen plain font.
	BFont();
	BFont(const BFont& other) = default;
	BFont& operator=(const BFont& other) = default;

	void SetFamilyAndStyle(const char* family, const char* style);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	void SetSize(float size);
	float Size() const { return fSize; }

	// Ascent and descent above and below the baseline, leading the extra
	// space between lines, all in pixels.
	void GetHeight(font_height* height) const;
	// The advance width of a UTF-8 string in pixels (no kerning).
	float StringWidth(const char* string) const;

	bool operator==(const BFont& other) const;

private:
	font_family fFamily;
	font_style fStyle;
	float fSize;
};

void GetOurOnScreenPlainFont(BFont* font);
void GetOurOnScreenBoldFont(BFont* font);

#endif
