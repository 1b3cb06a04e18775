// What a view shows, as the view describes itself to a host that lists or
// scripts a view tree: its label, its value, further named facts in the
// order added, and a one-line summary of words and quoted texts. Each view
// class adds its own part in BView::Describe; the host chooses the form.
#ifndef _VIEW_DESCRIPTION_H
#define _VIEW_DESCRIPTION_H

#include <string>
#include <utility>
#include <vector>

#include "SupportDefs.h"

class BViewDescription {
public:
	// A value: nothing, a truth value, a whole number, a number, a text, a
	// message code (a control's `what`), a list, or a record of named values.
	struct Value {
		enum Kind { kNull, kBool, kInteger, kNumber, kText, kCode, kList, kRecord };

		Value() = default;
		static Value Null() { return Value(); }
		static Value Bool(bool value);
		static Value Integer(int64 value);
		static Value Number(float value);
		static Value Text(const char* text);  // null gives Null()
		static Value Code(uint32 code);
		static Value List() { return Value(kList); }
		static Value Record() { return Value(kRecord); }

		// Appends to a list (name ignored) or a record.
		Value& Add(const char* name, Value value);

		Kind kind = kNull;
		bool boolean = false;
		int64 integer = 0;
		float number = 0;
		std::string text;
		std::vector<std::pair<std::string, Value>> members;

	private:
		explicit Value(Kind k) :
			kind(k)
		{
		}
	};

	struct SummaryPart {
		bool quoted;  // a text shown quoted (null text: the word null)
		bool null;
		std::string text;
	};

	void SetLabel(Value label) { fLabel = std::move(label); }
	void SetValue(Value value) { fValue = std::move(value); }
	void AddFact(const char* name, Value value);
	void AddSummaryWord(const char* word);
	void AddSummaryText(const char* text);

	const Value& Label() const { return fLabel; }
	const Value& ViewValue() const { return fValue; }
	const std::vector<std::pair<std::string, Value>>& Facts() const { return fFacts; }
	const std::vector<SummaryPart>& Summary() const { return fSummary; }

private:
	Value fLabel;
	Value fValue;
	std::vector<std::pair<std::string, Value>> fFacts;
	std::vector<SummaryPart> fSummary;
};

#endif
