// BControl: the label, the value and the message every control shares.
#include "Control.h"
#include "ControlFields.h"
#include "Window.h"

using namespace BPrivate;
using DescValue = BViewDescription::Value;

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags),
	BInvoker(message, nullptr),
	fLabel(OrEmpty(label))
{
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label)
{
	fLabel = OrEmpty(label);
	Invalidate();
}

void BControl::SetValue(int32 value)
{
	// Setting the value it already has costs no redraw. No message is sent from here in either
	// case; callers such as BCheckBox call Invoke themselves.
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

void BControl::Describe(BViewDescription* description) const
{
	description->SetLabel(DescValue::Text(Label()));
	description->SetValue(DescValue::Integer(Value()));
	description->AddFact("message", MessageCode(*this));
	description->AddSummaryText(Label());
	// Any value but 0 reads as "on", so a value of 2 is described as the integer 2 and the word
	// "on".
	description->AddSummaryWord(Value() != 0 ? "on" : "off");
}

status_t BControl::Invoke(BMessage* message)
{
	// Without a target of its own, a control reports to its window.
	if (Target() == nullptr && Window() != nullptr) {
		// A null argument stands for the control's own message; with neither, nothing is posted
		// and the caller gets B_BAD_VALUE.
		if (message == nullptr)
			message = Message();
		if (message == nullptr)
			return B_BAD_VALUE;
		return Window()->PostMessage(message);
	}
	return BInvoker::Invoke(message);
}
