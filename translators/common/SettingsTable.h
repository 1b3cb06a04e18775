// An add-on's settings, declared once as a table: each entry names a
// settings-message key, its kind, the names of its values or its meaningful
// range, what the apply step does with a value outside that range, the
// record member that holds it, the panel's label and a line of help. The
// default of each key is that member in a default-made record.
//
// From the table come the answer to a host's describe request
// (TranslatorExtensions.h), the apply step that reads a settings message
// into the record, the range checks, and the labels and slider ends of the
// settings panel.
#ifndef SETTINGS_TABLE_H
#define SETTINGS_TABLE_H

#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "GraphicsDefs.h"
#include "Message.h"
#include "TranslatorExtensions.h"
#include "TypeConstants.h"

// How a key's value is typed in the settings message and held in the record:
// a bool held as uint8 0 or 1; an int32 whose values have names (value i is
// names[i]); an int32 with a range; an rgb_color given as B_RGB_COLOR_TYPE
// data of at least four bytes.
enum class SettingKind { kFlag, kEnum, kNumber, kColor };

// What the apply step does with an int32 outside the key's range: store it
// as given (the translation then decides what it means), leave the record's
// value as it was, or store the nearer end of the range.
enum class OutOfRange { kStore, kIgnore, kClamp };

// How a key shows in the settings panel. The label is the control's (none
// for a key without one of its own); an enumerated key's values show as
// valueLabels[i]. A slider's ends are sliderLow and sliderHigh when
// sliderHigh is above sliderLow, else the key's range; its end labels are
// lowLabel and highLabel, else the ends' numbers.
struct SettingPanel {
	const char* label = nullptr;
	std::span<const char* const> valueLabels = {};
	int32 sliderLow = 0;
	int32 sliderHigh = 0;
	const char* lowLabel = nullptr;
	const char* highLabel = nullptr;
};

template<typename Record>
struct SettingEntry {
	const char* key;
	SettingKind kind;
	// The member of the record, by kind: flag (kFlag), number (kEnum,
	// kNumber) or color (kColor).
	uint8 Record::*flag = nullptr;
	int32 Record::*number = nullptr;
	rgb_color Record::*color = nullptr;
	std::span<const char* const> names = {};  // kEnum
	int32 low = 0;  // kNumber
	int32 high = 0;
	OutOfRange outside = OutOfRange::kStore;
	// What a kNumber counts, when a host may read it with a unit's
	// suffixes (B_TRANSLATOR_EXT_UNIT_BYTES: K and M); none for a plain
	// number.
	const char* unit = nullptr;
	const char* help = "";
	SettingPanel panel = {};

	bool HasRange() const { return kind == SettingKind::kEnum || kind == SettingKind::kNumber; }
	int32 Low() const { return kind == SettingKind::kEnum ? 0 : low; }
	int32 High() const { return kind == SettingKind::kEnum ? int32(names.size()) - 1 : high; }
	bool InRange(int32 value) const { return value >= Low() && value <= High(); }

	type_code Type() const
	{
		switch (kind) {
			case SettingKind::kFlag: return B_BOOL_TYPE;
			case SettingKind::kColor: return B_RGB_COLOR_TYPE;
			case SettingKind::kEnum:
			case SettingKind::kNumber: return B_INT32_TYPE;
		}
		return B_INT32_TYPE;
	}

	int32 SliderLow() const { return HasSliderEnds() ? panel.sliderLow : Low(); }
	int32 SliderHigh() const { return HasSliderEnds() ? panel.sliderHigh : High(); }

	// The slider's end labels: the panel's, or the numbers of its ends.
	std::string LowLabel() const { return EndLabel(panel.lowLabel, SliderLow()); }
	std::string HighLabel() const { return EndLabel(panel.highLabel, SliderHigh()); }

private:
	bool HasSliderEnds() const { return panel.sliderHigh > panel.sliderLow; }

	static std::string EndLabel(const char* label, int32 end)
	{
		if (label != nullptr)
			return label;
		char number[16];
		snprintf(number, sizeof(number), "%d", int(end));
		return number;
	}
};

template<typename Record>
using SettingsTable = std::span<const SettingEntry<Record>>;

// The entry of key; the table must hold it (a table and its panel are
// written together).
template<typename Record>
const SettingEntry<Record>& SettingOf(SettingsTable<Record> table, const char* key)
{
	for (const SettingEntry<Record>& entry : table) {
		if (strcmp(entry.key, key) == 0)
			return entry;
	}
	return table.front();
}

// Adds the table to message as TranslatorExtensions.h lays it out, key by
// key in the table's order: "settings:keys", then the key's type, names,
// range, unit, default and help. B_OK, or the first failure to add a field.
template<typename Record>
status_t DescribeTable(SettingsTable<Record> table, BMessage* message)
{
	const Record defaults{};
	for (const SettingEntry<Record>& entry : table) {
		const std::string key = entry.key;
		status_t status = message->AddString(B_TRANSLATOR_EXT_SETTINGS_KEYS, entry.key);
		if (status == B_OK)
			status
				= message->AddInt32((key + B_TRANSLATOR_EXT_KEY_TYPE).c_str(), int32(entry.Type()));
		for (const char* name : entry.names) {
			if (status == B_OK)
				status = message->AddString((key + B_TRANSLATOR_EXT_KEY_NAMES).c_str(), name);
		}
		if (status == B_OK && entry.HasRange()) {
			status = message->AddInt32((key + B_TRANSLATOR_EXT_KEY_RANGE).c_str(), entry.Low());
			if (status == B_OK)
				status
					= message->AddInt32((key + B_TRANSLATOR_EXT_KEY_RANGE).c_str(), entry.High());
		}
		if (status == B_OK && entry.unit != nullptr)
			status = message->AddString((key + B_TRANSLATOR_EXT_KEY_UNIT).c_str(), entry.unit);
		if (status == B_OK) {
			const std::string name = key + B_TRANSLATOR_EXT_KEY_DEFAULT;
			switch (entry.kind) {
				case SettingKind::kFlag:
					status = message->AddBool(name.c_str(), defaults.*entry.flag != 0);
					break;
				case SettingKind::kEnum:
				case SettingKind::kNumber:
					status = message->AddInt32(name.c_str(), defaults.*entry.number);
					break;
				case SettingKind::kColor:
					status = message->AddData(name.c_str(), B_RGB_COLOR_TYPE,
						&(defaults.*entry.color), sizeof(rgb_color));
					break;
			}
		}
		if (status == B_OK)
			status = message->AddString((key + B_TRANSLATOR_EXT_KEY_HELP).c_str(), entry.help);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

// Adds "KEY:current" (TranslatorExtensions.h) in the key's type for each
// key whose member in current differs from a default-made record's. B_OK,
// or the first failure to add a field.
template<typename Record>
status_t DescribeCurrent(SettingsTable<Record> table, const Record& current, BMessage* message)
{
	const Record defaults{};
	for (const SettingEntry<Record>& entry : table) {
		const std::string name = std::string(entry.key) + B_TRANSLATOR_EXT_KEY_CURRENT;
		status_t status = B_OK;
		switch (entry.kind) {
			case SettingKind::kFlag:
				if ((current.*entry.flag != 0) != (defaults.*entry.flag != 0))
					status = message->AddBool(name.c_str(), current.*entry.flag != 0);
				break;
			case SettingKind::kEnum:
			case SettingKind::kNumber:
				if (current.*entry.number != defaults.*entry.number)
					status = message->AddInt32(name.c_str(), current.*entry.number);
				break;
			case SettingKind::kColor:
				if (memcmp(&(current.*entry.color), &(defaults.*entry.color), sizeof(rgb_color))
					!= 0) {
					status = message->AddData(name.c_str(), B_RGB_COLOR_TYPE,
						&(current.*entry.color), sizeof(rgb_color));
				}
				break;
		}
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

// Reads each key of the table that message holds in the key's type into
// record; an absent or mistyped key leaves its member, and so does a colour
// of fewer than four bytes. An int32 outside its range is handled as the
// entry's OutOfRange says. A null message changes nothing.
template<typename Record>
void ApplyTable(SettingsTable<Record> table, const BMessage* message, Record* record)
{
	if (message == nullptr)
		return;
	for (const SettingEntry<Record>& entry : table) {
		switch (entry.kind) {
			case SettingKind::kFlag: {
				bool flag;
				if (message->FindBool(entry.key, &flag) == B_OK)
					record->*entry.flag = flag ? 1 : 0;
				break;
			}
			case SettingKind::kEnum:
			case SettingKind::kNumber: {
				int32 number;
				if (message->FindInt32(entry.key, &number) != B_OK)
					break;
				if (!entry.InRange(number)) {
					if (entry.outside == OutOfRange::kIgnore)
						break;
					if (entry.outside == OutOfRange::kClamp)
						number = number < entry.Low() ? entry.Low() : entry.High();
				}
				record->*entry.number = number;
				break;
			}
			case SettingKind::kColor: {
				const void* data;
				ssize_t size;
				if (message->FindData(entry.key, B_RGB_COLOR_TYPE, &data, &size) == B_OK
					&& size >= ssize_t(sizeof(rgb_color)))
					memcpy(&(record->*entry.color), data, sizeof(rgb_color));
				break;
			}
		}
	}
}

// Calls report(entry, value) for each int32 of record outside its key's
// range. This only tells; the values stay as they are.
template<typename Record, typename Report>
void ForEachOutOfRange(SettingsTable<Record> table, const Record& record, Report&& report)
{
	for (const SettingEntry<Record>& entry : table) {
		if (!entry.HasRange())
			continue;
		int32 value = record.*entry.number;
		if (!entry.InRange(value))
			report(entry, value);
	}
}

#endif
