// BControl: a view with a label and an integer value that reports the
// user's changes by invoking its message. Without a target it invokes its
// window.
#ifndef _CONTROL_H
#define _CONTROL_H

#include <string>

#include "Invoker.h"
#include "View.h"

class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	~BControl() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }

	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }

	status_t Invoke(BMessage* message = nullptr) override;

	// Label, value, "message" and the summary `"label" on|off`.
	void Describe(BViewDescription* description) const override;

protected:
	// True while the mouse holds the control down inside it (pressed look).
	bool fPressed = false;

private:
	std::string fLabel;
	int32 fValue = 0;
};

#endif
