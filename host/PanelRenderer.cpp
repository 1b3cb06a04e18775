#include "PanelRenderer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <memory>

#include "Box.h"
#include "CheckBox.h"
#include "Menu.h"
#include "MenuField.h"
#include "RadioButton.h"
#include "Slider.h"
#include "StringView.h"
#include "TextControl.h"

namespace {

struct Colour {
	double r, g, b;
};

constexpr Colour kText = {0.0, 0.0, 0.0};
constexpr Colour kShadow = {0.45, 0.45, 0.45};
constexpr Colour kLight = {1.0, 1.0, 1.0};
constexpr Colour kField = {1.0, 1.0, 1.0};
constexpr Colour kMark = {0.15, 0.35, 0.75};
constexpr Colour kBarFill = {0.45, 0.6, 0.9};
constexpr Colour kBar = {0.7, 0.7, 0.7};

using CairoPointer = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using SurfacePointer = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

void SetColour(cairo_t* cr, Colour colour)
{
	cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

void SetColour(cairo_t* cr, rgb_color colour)
{
	cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

// Pixel-aligned outline of the inclusive rectangle (left, top)-(right, bottom).
void StrokeRect(cairo_t* cr, double left, double top, double right, double bottom,
	Colour colour)
{
	SetColour(cr, colour);
	cairo_set_line_width(cr, 1);
	cairo_rectangle(cr, left + 0.5, top + 0.5, right - left, bottom - top);
	cairo_stroke(cr);
}

void FillRect(cairo_t* cr, double left, double top, double right, double bottom,
	Colour colour)
{
	SetColour(cr, colour);
	cairo_rectangle(cr, left, top, right - left + 1, bottom - top + 1);
	cairo_fill(cr);
}

// Text in the view's font with its baseline at y.
void DrawText(cairo_t* cr, const BView& view, const char* text, double x, double y,
	Colour colour = kText)
{
	font_family family;
	font_style style;
	view.Font().GetFamilyAndStyle(&family, &style);
	bool bold = strstr(style, "Bold") != nullptr;
	cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
		bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
	cairo_set_font_size(cr, view.Font().Size());
	SetColour(cr, colour);
	cairo_move_to(cr, x, y);
	cairo_show_text(cr, text);
}

// The baseline that centres one line of the view's font in a band.
double CentredBaseline(const BView& view, double top, double bottom)
{
	font_height height;
	view.GetFontHeight(&height);
	return std::floor((top + bottom + 1 - (height.ascent + height.descent)) / 2 + height.ascent);
}

void DrawCheckBox(cairo_t* cr, const BCheckBox& box)
{
	BRect bounds = box.Bounds();
	double mark = box.MarkSize();
	double top = std::floor((bounds.Height() - mark) / 2);
	FillRect(cr, 1, top, mark, top + mark - 1, kField);
	StrokeRect(cr, 1, top, mark, top + mark - 1, kShadow);
	if (box.Value() != 0) {
		SetColour(cr, kMark);
		cairo_set_line_width(cr, 2);
		cairo_move_to(cr, 3.5, top + mark / 2);
		cairo_line_to(cr, mark / 2, top + mark - 3.5);
		cairo_line_to(cr, mark - 2, top + 3);
		cairo_stroke(cr);
	}
	DrawText(cr, box, box.Label(), mark + 6, CentredBaseline(box, 0, bounds.Height()));
}

void DrawRadioButton(cairo_t* cr, const BRadioButton& radio)
{
	BRect bounds = radio.Bounds();
	double mark = radio.MarkSize();
	double cx = 1 + mark / 2;
	double cy = bounds.Height() / 2 + 0.5;
	SetColour(cr, kField);
	cairo_arc(cr, cx, cy, mark / 2 - 0.5, 0, 2 * M_PI);
	cairo_fill_preserve(cr);
	SetColour(cr, kShadow);
	cairo_set_line_width(cr, 1);
	cairo_stroke(cr);
	if (radio.Value() != 0) {
		SetColour(cr, kMark);
		cairo_arc(cr, cx, cy, mark / 4, 0, 2 * M_PI);
		cairo_fill(cr);
	}
	DrawText(cr, radio, radio.Label(), mark + 6, CentredBaseline(radio, 0, bounds.Height()));
}

void DrawTextControl(cairo_t* cr, const BTextControl& control)
{
	BRect bounds = control.Bounds();
	double divider = std::floor(control.Divider());
	double baseline = CentredBaseline(control, 0, bounds.Height());
	DrawText(cr, control, control.Label(), 0, baseline);
	FillRect(cr, divider, 0, bounds.right, bounds.bottom, kField);
	StrokeRect(cr, divider, 0, bounds.right, bounds.bottom, kShadow);
	cairo_save(cr);
	cairo_rectangle(cr, divider + 1, 1, bounds.right - divider - 1, bounds.bottom - 1);
	cairo_clip(cr);
	DrawText(cr, control, control.Text(), divider + 3, baseline);
	cairo_restore(cr);
}

void DrawMenuField(cairo_t* cr, const BMenuField& field)
{
	BRect bounds = field.Bounds();
	double divider = std::floor(field.Divider());
	double baseline = CentredBaseline(field, 0, bounds.Height());
	DrawText(cr, field, field.Label(), 0, baseline);
	FillRect(cr, divider, 1, bounds.right - 1, bounds.bottom - 1, {0.94, 0.94, 0.94});
	StrokeRect(cr, divider, 1, bounds.right - 1, bounds.bottom - 1, kShadow);
	DrawText(cr, field, field.FieldText(), divider + 6, baseline);
	// The pop-up arrow.
	double x = bounds.right - 12;
	double y = bounds.Height() / 2 - 1;
	SetColour(cr, kText);
	cairo_move_to(cr, x, y);
	cairo_line_to(cr, x + 7, y);
	cairo_line_to(cr, x + 3.5, y + 4);
	cairo_close_path(cr);
	cairo_fill(cr);
}

void DrawSlider(cairo_t* cr, const BSlider& slider)
{
	BRect bounds = slider.Bounds();
	BSlider::Layout layout = slider.GetLayout();
	font_height height;
	slider.GetFontHeight(&height);
	if (slider.Label()[0] != '\0')
		DrawText(cr, slider, slider.Label(), 0, layout.labelTop + std::ceil(height.ascent));

	double thumbHalf = std::ceil(height.ascent / 2) + 1;
	double left = thumbHalf;
	double right = bounds.right - thumbHalf;
	int32 minimum, maximum;
	slider.GetLimits(&minimum, &maximum);
	double fraction = maximum > minimum
		? double(slider.Value() - minimum) / double(maximum - minimum) : 0;
	double x = std::round(left + fraction * (right - left));

	int32 marks = slider.HashMarkCount();
	if (marks > 1) {
		SetColour(cr, kText);
		cairo_set_line_width(cr, 1);
		for (int32 i = 0; i < marks; i++) {
			double mx = std::round(left + (right - left) * i / (marks - 1)) + 0.5;
			if (slider.HashMarks() & B_HASH_MARKS_TOP) {
				cairo_move_to(cr, mx, layout.barTop - 5);
				cairo_line_to(cr, mx, layout.barTop - 1);
			}
			if (slider.HashMarks() & B_HASH_MARKS_BOTTOM) {
				cairo_move_to(cr, mx, layout.thumbBottom + 1);
				cairo_line_to(cr, mx, layout.thumbBottom + 5);
			}
		}
		cairo_stroke(cr);
	}

	FillRect(cr, left, layout.barTop, right, layout.barBottom - 1, kBar);
	FillRect(cr, left, layout.barTop, x, layout.barBottom - 1, kBarFill);
	StrokeRect(cr, left, layout.barTop, right, layout.barBottom - 1, kShadow);

	// The thumb: a triangle pointing up at the value, or a block over the bar.
	SetColour(cr, kLight);
	if (slider.Style() == B_TRIANGLE_THUMB) {
		cairo_move_to(cr, x + 0.5, layout.barBottom - 2);
		cairo_line_to(cr, x + 0.5 + thumbHalf, layout.thumbBottom);
		cairo_line_to(cr, x + 0.5 - thumbHalf, layout.thumbBottom);
	} else {
		cairo_rectangle(cr, x - thumbHalf / 2, layout.barTop - 2, thumbHalf,
			layout.thumbBottom - layout.barTop + 2);
	}
	cairo_close_path(cr);
	cairo_fill_preserve(cr);
	SetColour(cr, kText);
	cairo_set_line_width(cr, 1);
	cairo_stroke(cr);

	double baseline = layout.limitTop + std::ceil(height.ascent);
	DrawText(cr, slider, slider.MinLimitLabel(), 0, baseline);
	double maxWidth = slider.StringWidth(slider.MaxLimitLabel());
	DrawText(cr, slider, slider.MaxLimitLabel(), bounds.right + 1 - maxWidth, baseline);
}

void DrawBox(cairo_t* cr, const BBox& box)
{
	BRect bounds = box.Bounds();
	font_height height;
	box.GetFontHeight(&height);
	double top = box.Label() != nullptr ? std::floor((height.ascent + height.descent) / 2) : 0;
	if (box.Border() == B_FANCY_BORDER) {
		StrokeRect(cr, 0, top, bounds.right - 1, bounds.bottom - 1, kShadow);
		StrokeRect(cr, 1, top + 1, bounds.right, bounds.bottom, kLight);
	} else if (box.Border() == B_PLAIN_BORDER) {
		StrokeRect(cr, 0, top, bounds.right, bounds.bottom, kShadow);
	}
	if (box.Label() != nullptr) {
		double width = std::ceil(box.StringWidth(box.Label()));
		SetColour(cr, box.ViewColor());
		cairo_rectangle(cr, 8, 0, width + 4, height.ascent + height.descent);
		cairo_fill(cr);
		DrawText(cr, box, box.Label(), 10, std::ceil(height.ascent));
	}
}

void DrawView(cairo_t* cr, BView* view, bool isRoot)
{
	BRect frame = view->Frame();
	cairo_save(cr);
	if (!isRoot)
		cairo_translate(cr, frame.left, frame.top);
	BRect bounds = view->Bounds();
	cairo_rectangle(cr, 0, 0, bounds.Width() + 1, bounds.Height() + 1);
	cairo_clip(cr);
	SetColour(cr, view->ViewColor());
	cairo_paint(cr);

	if (auto* string = dynamic_cast<BStringView*>(view)) {
		font_height height;
		string->GetFontHeight(&height);
		DrawText(cr, *string, string->Text(), 0, std::ceil(height.ascent));
	} else if (auto* check = dynamic_cast<BCheckBox*>(view)) {
		DrawCheckBox(cr, *check);
	} else if (auto* radio = dynamic_cast<BRadioButton*>(view)) {
		DrawRadioButton(cr, *radio);
	} else if (auto* text = dynamic_cast<BTextControl*>(view)) {
		DrawTextControl(cr, *text);
	} else if (auto* field = dynamic_cast<BMenuField*>(view)) {
		DrawMenuField(cr, *field);
	} else if (auto* slider = dynamic_cast<BSlider*>(view)) {
		DrawSlider(cr, *slider);
	} else if (auto* box = dynamic_cast<BBox*>(view)) {
		DrawBox(cr, *box);
	}
	for (int32 i = 0; i < view->CountChildren(); i++)
		DrawView(cr, view->ChildAt(i), false);
	cairo_restore(cr);
}

}  // namespace

bool RenderViewToPng(BView* root, const std::string& path, std::string* error)
{
	BRect bounds = root->Bounds();
	int width = int(std::ceil(bounds.Width())) + 1;
	int height = int(std::ceil(bounds.Height())) + 1;
	if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
		*error = "the view's size cannot be drawn";
		return false;
	}
	SurfacePointer surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
		&cairo_surface_destroy);
	CairoPointer cr(cairo_create(surface.get()), &cairo_destroy);
	if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
		*error = cairo_status_to_string(cairo_status(cr.get()));
		return false;
	}
	// Metrics come unhinted from the font file; draw the same way.
	cairo_font_options_t* options = cairo_font_options_create();
	cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
	cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
	cairo_set_font_options(cr.get(), options);
	cairo_font_options_destroy(options);

	DrawView(cr.get(), root, true);
	cairo_surface_flush(surface.get());
	cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
	if (status != CAIRO_STATUS_SUCCESS) {
		*error = "cannot write " + path + ": " + cairo_status_to_string(status);
		return false;
	}
	return true;
}

// cairo loads fontconfig's default configuration, which lives until the
// process ends and which LeakSanitizer cannot trace; it is no leak of ours.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PANEL_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PANEL_LEAK_CHECKED 1
#endif
#ifdef PANEL_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}
#endif
