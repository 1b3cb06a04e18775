/*
 * Keeps one table of settings keys and turns it into message fields. DescribeGifSettings walks the
 * table and flattens each row into fields named after its key, while range checks walk the same
 * rows through GifSettingKeys. A row's kind decides which member pointer is followed, so the two
 * must agree. The table is constant and the defaults are built afresh for each description, so no
 * state passes between calls.
 */
#include "GifSettingsVocabulary.h"

#include <string>

#include "BestQuantizer.h"
#include "GifExtraSettings.h"
#include "TranslatorExtensions.h"

namespace {

// The position is the number kept in the settings file, so a new name belongs at the end: moving
// one would change what saved files mean. Five names give the range 0 to 4.
constexpr const char* kPaletteNames[] = {"websafe", "greyscale", "optimized", "system", "best"};
constexpr const char* kTransparencyNames[] = {"none", "chromakey", "alpha"};

// Alpha is 0 ... 255 and a pixel is transparent when its alpha is below the
// threshold: 0 makes no pixel transparent, 256 every pixel.
constexpr int32 kThresholdLow = 0;
constexpr int32 kThresholdHigh = 256;

// The two zeros after a list of names are placeholders, since Low and High then work from the
// list. A kFlag or kNumber row needs its own pointer set, because DescribeGifSettings follows it
// without a null test.
const GifSettingKey kKeys[] = {
	{"palette", GifSettingKey::kNumber, nullptr, &GifSettings::palette, kPaletteNames, 0, 0,
		"colour table: websafe, greyscale, optimized (from the image's colours), system or "
		"best (fitted by libimagequant)"},
	{"dither", GifSettingKey::kFlag, &GifSettings::dither, nullptr, {}, 0, 0,
		"spread each pixel's colour error to its neighbours (Floyd-Steinberg)"},
	{"interlace", GifSettingKey::kFlag, &GifSettings::interlace, nullptr, {}, 0, 0,
		"store the rows in four interlaced passes"},
	{"transparency", GifSettingKey::kNumber, nullptr, &GifSettings::transparency,
		kTransparencyNames, 0, 0,
		"transparent pixels: none, chromakey (the chromakey colour) or alpha (alpha below "
		"threshold)"},
	{"threshold", GifSettingKey::kNumber, nullptr, &GifSettings::threshold, {}, kThresholdLow,
		kThresholdHigh,
		"with transparency alpha, pixels whose alpha is below this are transparent"},
	{"chromakey", GifSettingKey::kColor, nullptr, nullptr, {}, 0, 0,
		"with transparency chromakey, pixels of this red, green, blue are transparent"},
	{"speed", GifSettingKey::kCallNumber, nullptr, nullptr, {}, kMinBestSpeed, kMaxBestSpeed,
		"with palette best: 1 slowest and best ... 10 fastest", kDefaultBestSpeed},
	{"loop", GifSettingKey::kCallNumber, nullptr, nullptr, {}, kNoLoopBlock, 65535,
		"animations written: times played again, 0 forever, -1 no loop block", kLoopForever},
};

}  // namespace

type_code GifSettingKey::Type() const
{
	switch (kind) {
		case kFlag: return B_BOOL_TYPE;
		case kNumber:
		case kCallNumber: return B_INT32_TYPE;
		case kColor: return B_RGB_COLOR_TYPE;
	}
	// Reached only if kind holds a value outside the enumeration.
	return B_INT32_TYPE;
}

std::span<const GifSettingKey> GifSettingKeys()
{
	return kKeys;
}

status_t DescribeGifSettings(BMessage* message)
{
	const GifSettings defaults;
	// After a failure the remaining steps for the key are skipped and the status is returned;
	// fields already added stay in the message.
	for (const GifSettingKey& entry : kKeys) {
		const std::string key = entry.key;
		status_t status = message->AddString("settings:keys", entry.key);
		if (status == B_OK)
			status = message->AddInt32((key + ":type").c_str(), int32(entry.Type()));
		// Adding repeatedly under one name builds an array in order, so a string's index there is
		// its value.
		for (const char* name : entry.names) {
			if (status == B_OK)
				status = message->AddString((key + ":names").c_str(), name);
		}
		if (status == B_OK && entry.HasRange()) {
			// Low goes in first, then high: "threshold:range" holds 0 and 256.
			status = message->AddInt32((key + ":range").c_str(), entry.Low());
			if (status == B_OK)
				status = message->AddInt32((key + ":range").c_str(), entry.High());
		}
		if (status == B_OK) {
			const std::string name = key + ":default";
			switch (entry.kind) {
				case GifSettingKey::kFlag:
					status = message->AddBool(name.c_str(), defaults.*entry.flag != 0);
					break;
				case GifSettingKey::kNumber:
					status = message->AddInt32(name.c_str(), defaults.*entry.number);
					break;
				case GifSettingKey::kCallNumber:
					status = message->AddInt32(name.c_str(), entry.callDefault);
					break;
				case GifSettingKey::kColor:
					status = message->AddData(name.c_str(), B_RGB_COLOR_TYPE, &defaults.chromakey,
						sizeof(defaults.chromakey));
					break;
			}
		}
		if (status == B_OK)
			status = message->AddString((key + ":help").c_str(), entry.help);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}
