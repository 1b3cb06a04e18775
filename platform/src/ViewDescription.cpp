/*
 * Collects a view's description as named facts and summary parts, with values tagged by kind.
 */
#include "ViewDescription.h"

using Value = BViewDescription::Value;

Value Value::Bool(bool value)
{
	Value v(kBool);
	v.boolean = value;
	return v;
}

Value Value::Integer(int64 value)
{
	Value v(kInteger);
	v.integer = value;
	return v;
}

Value Value::Number(float value)
{
	Value v(kNumber);
	v.number = value;
	return v;
}

Value Value::Text(const char* text)
{
	// A null text becomes a default Value, not an empty string.
	if (text == nullptr)
		return Value();
	Value v(kText);
	v.text = text;
	return v;
}

Value Value::Code(uint32 code)
{
	Value v(kCode);
	v.integer = code;
	return v;
}

Value& Value::Add(const char* name, Value value)
{
	members.emplace_back(name != nullptr ? name : "", std::move(value));
	return *this;
}

void BViewDescription::AddFact(const char* name, Value value)
{
	fFacts.emplace_back(name, std::move(value));
}

void BViewDescription::AddSummaryWord(const char* word)
{
	fSummary.push_back({false, false, word});
}

void BViewDescription::AddSummaryText(const char* text)
{
	// The second flag tells a null text from an empty one, since both are stored as an empty
	// string.
	fSummary.push_back({true, text == nullptr, text != nullptr ? text : ""});
}
