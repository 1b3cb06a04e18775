#include "GifSettingsVocabulary.h"

#include <cstdint>
#include <iterator>

#include "BestQuantizer.h"
#include "GifLossyEncoder.h"
#include "OptimizeLevel.h"

namespace {

// Value i of each enumerated key is its item i here: the names follow the
// order of Palette and Transparency (GifSettingCodes.h).
constexpr const char* kPaletteNames[] = {"websafe", "greyscale", "optimized", "system", "best"};
constexpr const char* kPaletteLabels[] = {"Web Safe", "Greyscale", "Optimized", "System", "Best"};
constexpr const char* kTransparencyNames[] = {"none", "chromakey", "alpha"};
constexpr const char* kTransparencyLabels[] = {"None", "Chromakey", "Alpha Threshold"};
static_assert(std::size(kPaletteNames) == kPaletteCount);
static_assert(std::size(kPaletteLabels) == kPaletteCount);
static_assert(std::size(kTransparencyNames) == kTransparencyCount);
static_assert(std::size(kTransparencyLabels) == kTransparencyCount);

// Alpha is 0 ... 255 and a pixel is transparent when its alpha is below the
// threshold: 0 makes no pixel transparent, 256 every pixel. The panel's
// slider offers the thresholds between, which make some pixels transparent
// and keep others; 0 and 256 come from a settings message alone.
constexpr int32 kThresholdLow = 0;
constexpr int32 kThresholdHigh = 256;

using Entry = SettingEntry<GifCallSettings>;

// palette, transparency and threshold keep a value out of range as given, as
// they always have (see ReportOutOfRange in GifSettings.cpp); speed falls
// back to its default; a loop count is clamped to its 16-bit field, and any
// count below 0 means no loop block.
const Entry kTable[] = {
	{.key = "palette",
		.kind = SettingKind::kEnum,
		.number = &GifCallSettings::palette,
		.names = kPaletteNames,
		.help = "colour table: websafe, greyscale, optimized (from the image's colours), system "
				"or best (fitted by libimagequant)",
		.panel = {.label = "Palette", .valueLabels = kPaletteLabels}},
	{.key = "dither",
		.kind = SettingKind::kFlag,
		.flag = &GifCallSettings::dither,
		.help = "spread each pixel's colour error to its neighbours (Floyd-Steinberg)",
		.panel = {.label = "Dither Colors"}},
	{.key = "interlace",
		.kind = SettingKind::kFlag,
		.flag = &GifCallSettings::interlace,
		.help = "store the rows in four interlaced passes",
		.panel = {.label = "Interlaced"}},
	{.key = "transparency",
		.kind = SettingKind::kEnum,
		.number = &GifCallSettings::transparency,
		.names = kTransparencyNames,
		.help = "transparent pixels: none, chromakey (the chromakey colour) or alpha (alpha below "
				"threshold)",
		.panel = {.label = "Transparency", .valueLabels = kTransparencyLabels}},
	{.key = "threshold",
		.kind = SettingKind::kNumber,
		.number = &GifCallSettings::threshold,
		.low = kThresholdLow,
		.high = kThresholdHigh,
		.help = "with transparency alpha, pixels whose alpha is below this are transparent",
		.panel = {.sliderLow = kThresholdLow + 1, .sliderHigh = kThresholdHigh - 1}},
	{.key = "chromakey",
		.kind = SettingKind::kColor,
		.color = &GifCallSettings::chromakey,
		.help = "with transparency chromakey, pixels of this red, green, blue are transparent"},
	{.key = "speed",
		.kind = SettingKind::kNumber,
		.number = &GifCallSettings::speed,
		.low = kMinBestSpeed,
		.high = kMaxBestSpeed,
		.outside = OutOfRange::kIgnore,
		.help = "with palette best: 1 slowest and best ... 10 fastest"},
	{.key = "loop",
		.kind = SettingKind::kNumber,
		.number = &GifCallSettings::loop,
		.low = kNoLoopBlock,
		.high = kMostLoops,
		.outside = OutOfRange::kClamp,
		.help = "animations written: times played again, 0 forever, -1 no loop block"},
	{.key = "lossy",
		.kind = SettingKind::kNumber,
		.number = &GifCallSettings::lossy,
		.low = 0,
		.high = kMaxLossy,
		.outside = OutOfRange::kClamp,
		.help = "error the LZW coder may accept for a smaller file: 0 none ... 200 most"},
	{.key = "max-size",
		.kind = SettingKind::kNumber,
		.number = &GifCallSettings::maxSize,
		.low = 0,
		.high = INT32_MAX,
		.outside = OutOfRange::kIgnore,
		.unit = B_TRANSLATOR_EXT_UNIT_BYTES,
		.help = "largest file written (bytes; K, M, G): lossy, then fewer colours, until it fits; "
				"0 none"},
	{.key = "optimize",
		.kind = SettingKind::kNumber,
		.number = &GifCallSettings::optimize,
		.low = kOptimizeNone,
		.high = kOptimizeMost,
		.outside = OutOfRange::kClamp,
		.help = "smaller files, same pixels: 0 as always, 1 shared and smallest colour tables, "
				"2 also unchanged pixels left and the cheapest disposal, 3 also LZW resets where "
				"they pay"},
};

}  // namespace

SettingsTable<GifCallSettings> GifSettingsTable()
{
	return kTable;
}

status_t DescribeGifSettings(BMessage* message)
{
	status_t status = DescribeTable(GifSettingsTable(), message);
	if (status != B_OK)
		return status;
	// The shared record, read from the settings file as a translation
	// would read it; the settings of a call alone stay at their defaults.
	GifCallSettings current;
	LoadSettings(&current);
	return DescribeCurrent(GifSettingsTable(), current, message);
}
