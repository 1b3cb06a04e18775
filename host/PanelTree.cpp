#include "PanelTree.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "Box.h"
#include "CheckBox.h"
#include "Json.h"
#include "LowerCase.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "RadioButton.h"
#include "Slider.h"
#include "StringView.h"
#include "TextControl.h"
#include "TypeCode.h"

namespace {

std::string FrameJson(BRect frame)
{
	return "[" + JsonFloat(frame.left) + "," + JsonFloat(frame.top) + "," + JsonFloat(frame.right)
		+ "," + JsonFloat(frame.bottom) + "]";
}

std::string FrameText(BRect frame)
{
	char text[96];
	snprintf(text, sizeof(text), "(%g, %g, %g, %g)", double(frame.left), double(frame.top),
		double(frame.right), double(frame.bottom));
	return text;
}

std::string CodeJson(const BInvoker* invoker)
{
	if (invoker == nullptr || invoker->Message() == nullptr)
		return "null";
	return JsonString(TypeCodeText(invoker->Command()));
}

const char* LocationName(hash_mark_location location)
{
	switch (location) {
		case B_HASH_MARKS_NONE: return "none";
		case B_HASH_MARKS_TOP: return "top";
		case B_HASH_MARKS_BOTTOM: return "bottom";
		case B_HASH_MARKS_BOTH: return "both";
	}
	return "none";
}

// What a view shows, for both forms.
struct Facts {
	std::string label = "null";   // JSON
	std::string value = "null";   // JSON
	std::string extra;            // JSON members, each starting with ','
	std::string text;             // the outline's summary
};

Facts FactsOf(BView* view)
{
	Facts facts;
	if (auto* string = dynamic_cast<BStringView*>(view)) {
		facts.label = JsonString(string->Text());
		facts.text = JsonString(string->Text());
	} else if (auto* field = dynamic_cast<BMenuField*>(view)) {
		facts.label = JsonString(field->Label());
		facts.value = JsonString(field->FieldText());
		std::string items = "[";
		BMenu* menu = field->Menu();
		for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
			BMenuItem* item = menu->ItemAt(i);
			items += std::string(i > 0 ? "," : "") + "{\"label\":" + JsonString(item->Label())
				+ ",\"message\":" + CodeJson(item) + ",\"marked\":"
				+ (item->IsMarked() ? "true" : "false") + "}";
		}
		facts.extra = ",\"divider\":" + JsonFloat(field->Divider()) + ",\"marked\":"
			+ std::to_string(menu != nullptr ? menu->FindMarkedIndex() : -1) + ",\"items\":"
			+ items + "]";
		facts.text = JsonString(field->Label()) + " shows " + JsonString(field->FieldText());
	} else if (auto* text = dynamic_cast<BTextControl*>(view)) {
		facts.label = JsonString(text->Label());
		facts.value = JsonString(text->Text());
		facts.extra = ",\"divider\":" + JsonFloat(text->Divider()) + ",\"message\":"
			+ CodeJson(text);
		facts.text = JsonString(text->Label()) + " text " + JsonString(text->Text());
	} else if (auto* slider = dynamic_cast<BSlider*>(view)) {
		int32 minimum, maximum;
		slider->GetLimits(&minimum, &maximum);
		facts.label = slider->Label()[0] != '\0' ? JsonString(slider->Label()) : "null";
		facts.value = std::to_string(slider->Value());
		facts.extra = ",\"message\":" + CodeJson(slider) + ",\"min\":" + std::to_string(minimum)
			+ ",\"max\":" + std::to_string(maximum) + ",\"limits\":["
			+ JsonString(slider->MinLimitLabel()) + "," + JsonString(slider->MaxLimitLabel())
			+ "],\"hashMarks\":" + std::to_string(slider->HashMarkCount())
			+ ",\"hashMarkLocation\":" + JsonString(LocationName(slider->HashMarks()))
			+ ",\"thumb\":" + JsonString(slider->Style() == B_TRIANGLE_THUMB ? "triangle" : "block");
		facts.text = "value " + facts.value + " of " + std::to_string(minimum) + ".."
			+ std::to_string(maximum);
	} else if (auto* control = dynamic_cast<BControl*>(view)) {
		facts.label = JsonString(control->Label());
		facts.value = std::to_string(control->Value());
		facts.extra = ",\"message\":" + CodeJson(control);
		facts.text = JsonString(control->Label()) + (control->Value() != 0 ? " on" : " off");
	} else if (auto* box = dynamic_cast<BBox*>(view)) {
		facts.label = box->Label() != nullptr ? JsonString(box->Label()) : "null";
		facts.extra = ",\"border\":" + JsonString(box->Border() == B_FANCY_BORDER ? "fancy"
				: box->Border() == B_PLAIN_BORDER ? "plain" : "none");
		facts.text = facts.label;
	}
	return facts;
}

void Describe(BView* view, const std::string& parentPath, int depth, bool json,
	std::vector<std::string>* lines)
{
	std::string path = parentPath.empty() ? view->Name() : parentPath + "/" + view->Name();
	Facts facts = FactsOf(view);
	if (json) {
		font_family family;
		font_style style;
		view->Font().GetFamilyAndStyle(&family, &style);
		lines->push_back("{\"path\":" + JsonString(path) + ",\"class\":"
			+ JsonString(ViewClassName(view)) + ",\"name\":" + JsonString(view->Name())
			+ ",\"label\":" + facts.label + ",\"frame\":" + FrameJson(view->Frame())
			+ ",\"value\":" + facts.value + ",\"font\":[" + JsonString(family) + ","
			+ JsonString(style) + "," + JsonFloat(view->Font().Size()) + "]" + facts.extra
			+ "}");
	} else {
		lines->push_back(std::string(size_t(depth) * 2, ' ') + ViewClassName(view) + " \""
			+ view->Name() + "\" " + FrameText(view->Frame())
			+ (facts.text.empty() ? "" : " " + facts.text));
	}
	for (int32 i = 0; i < view->CountChildren(); i++)
		Describe(view->ChildAt(i), path, depth + 1, json, lines);
}

struct Action {
	std::string verb;
	std::string name;
	std::string value;
};

bool ParseAction(const std::string& text, Action* action, std::string* error)
{
	size_t space = text.find(' ');
	if (space == std::string::npos) {
		*error = "action '" + text + "' needs a control: VERB NAME[=VALUE]";
		return false;
	}
	action->verb = text.substr(0, space);
	size_t nameStart = text.find_first_not_of(' ', space);
	if (nameStart == std::string::npos) {
		*error = "action '" + text + "' needs a control: VERB NAME[=VALUE]";
		return false;
	}
	std::string rest = text.substr(nameStart);
	bool wantsValue = action->verb != "radio";
	if (action->verb != "select" && action->verb != "check" && action->verb != "radio"
		&& action->verb != "type" && action->verb != "slide") {
		*error = "unknown action '" + action->verb + "' (select, check, radio, type, slide)";
		return false;
	}
	size_t equals = rest.find('=');
	if (wantsValue) {
		if (equals == std::string::npos || equals == 0) {
			*error = "action '" + text + "' needs NAME=VALUE";
			return false;
		}
		action->name = rest.substr(0, equals);
		action->value = rest.substr(equals + 1);
	} else {
		action->name = rest;
	}
	if (action->verb == "check") {
		std::string value = LowerCase(action->value);
		if (value != "on" && value != "off" && value != "true" && value != "false"
			&& value != "1" && value != "0") {
			*error = "check needs on or off, not '" + action->value + "'";
			return false;
		}
	}
	if (action->verb == "slide") {
		errno = 0;
		char* end = nullptr;
		long value = strtol(action->value.c_str(), &end, 10);
		if (action->value.empty() || *end != '\0' || errno != 0 || value < INT32_MIN
			|| value > INT32_MAX) {
			*error = "slide needs a number, not '" + action->value + "'";
			return false;
		}
	}
	return true;
}

template<typename T>
T* FindControl(BView* root, const Action& action, const char* kind, std::string* error)
{
	BView* view = root->FindView(action.name.c_str());
	if (view == nullptr) {
		*error = "no control named '" + action.name + "'";
		return nullptr;
	}
	T* control = dynamic_cast<T*>(view);
	if (control == nullptr)
		*error = "'" + action.name + "' is a " + ViewClassName(view) + ", not a " + kind;
	return control;
}

}  // namespace

std::string ViewClassName(const BView* view)
{
	const char* mangled = typeid(*view).name();
	int status = 0;
	std::unique_ptr<char, decltype(&free)> name(
		abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &free);
	return status == 0 && name != nullptr ? std::string(name.get()) : std::string(mangled);
}

std::vector<std::string> DescribeTree(BView* root, bool json)
{
	std::vector<std::string> lines;
	if (root != nullptr)
		Describe(root, "", 0, json, &lines);
	return lines;
}

bool CheckActionSyntax(const std::string& text, std::string* error)
{
	Action action;
	return ParseAction(text, &action, error);
}

bool PerformAction(BView* root, const std::string& text, std::string* error)
{
	Action action;
	if (!ParseAction(text, &action, error))
		return false;
	if (action.verb == "select") {
		auto* field = FindControl<BMenuField>(root, action, "menu field", error);
		if (field == nullptr)
			return false;
		BMenu* menu = field->Menu();
		BMenuItem* item = menu != nullptr ? menu->FindItem(action.value.c_str()) : nullptr;
		for (int32 i = 0; item == nullptr && menu != nullptr && i < menu->CountItems(); i++) {
			if (LowerCase(menu->ItemAt(i)->Label()) == LowerCase(action.value))
				item = menu->ItemAt(i);
		}
		if (item == nullptr) {
			*error = "menu '" + action.name + "' has no item '" + action.value + "'";
			return false;
		}
		item->SetMarked(true);
		item->Invoke();
		return true;
	}
	if (action.verb == "check") {
		auto* box = FindControl<BCheckBox>(root, action, "check box", error);
		if (box == nullptr)
			return false;
		std::string value = LowerCase(action.value);
		box->SetValue(value == "on" || value == "true" || value == "1" ? B_CONTROL_ON
																		 : B_CONTROL_OFF);
		box->Invoke();
		return true;
	}
	if (action.verb == "radio") {
		auto* radio = FindControl<BRadioButton>(root, action, "radio button", error);
		if (radio == nullptr)
			return false;
		radio->SetValue(B_CONTROL_ON);
		radio->Invoke();
		return true;
	}
	if (action.verb == "type") {
		auto* field = FindControl<BTextControl>(root, action, "text control", error);
		if (field == nullptr)
			return false;
		field->SetText(action.value.c_str());
		field->Invoke();
		return true;
	}
	auto* slider = FindControl<BSlider>(root, action, "slider", error);
	if (slider == nullptr)
		return false;
	slider->SetValue(int32(strtol(action.value.c_str(), nullptr, 10)));
	slider->Invoke();
	return true;
}
