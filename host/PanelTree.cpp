/*
 * Prints a view tree line by line and drives single controls in it from short text commands.
 * DescribeTree recurses from the root and lets each view fill a BViewDescription, which becomes
 * either a JSON object or an indented outline line. PerformAction parses its text with the same
 * ParseAction that CheckActionSyntax uses, so a text that passed the check can later fail only on
 * the views: a missing control or menu item, a wrong class, or a view that takes no focus. Nothing
 * is kept between calls.
 */
#include "PanelTree.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "CheckBox.h"
#include "Json.h"
#include "LowerCase.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "RadioButton.h"
#include "Slider.h"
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
	// %g keeps six significant digits, so a float takes at most 12 characters (-1.17549e-38) and
	// the four fit with room to spare. 10.0 prints as 10, while 1234567 is rounded to 1.23457e+06.
	char text[96];
	snprintf(text, sizeof(text), "(%g, %g, %g, %g)", double(frame.left), double(frame.top),
		double(frame.right), double(frame.bottom));
	return text;
}

// A described value as JSON.
std::string ValueJson(const BViewDescription::Value& value)
{
	using Value = BViewDescription::Value;
	switch (value.kind) {
		case Value::kNull: return "null";
		case Value::kBool: return value.boolean ? "true" : "false";
		case Value::kInteger: return std::to_string(value.integer);
		case Value::kNumber: return JsonFloat(value.number);
		case Value::kText: return JsonString(value.text);
		case Value::kCode: return JsonString(TypeCodeText(uint32(value.integer)));
		case Value::kList:
		case Value::kRecord: {
			// Lists and records share the members vector; a list ignores the names. Members a=1
			// and b=null give {"a":1,"b":null} as a record and [1,null] as a list.
			bool record = value.kind == Value::kRecord;
			std::string json = record ? "{" : "[";
			for (size_t i = 0; i < value.members.size(); i++) {
				if (i > 0)
					json += ",";
				if (record)
					json += JsonString(value.members[i].first) + ":";
				json += ValueJson(value.members[i].second);
			}
			return json + (record ? "}" : "]");
		}
	}
	// Reached only by a kind that none of the cases handles.
	return "null";
}

// The outline's summary: words as they are, texts quoted, joined by blanks.
std::string SummaryText(const BViewDescription& description)
{
	std::string text;
	for (const BViewDescription::SummaryPart& part : description.Summary()) {
		if (!text.empty())
			text += " ";
		// A null part wins over quoted and prints the bare word, so it stays distinct from a
		// quoted text that reads "null".
		text += part.null ? "null" : part.quoted ? JsonString(part.text) : part.text;
	}
	return text;
}

// Appends the view's own line before those of its children, which gives the depth-first order. A
// root "panel" with a child "size" yields the paths "panel" and "panel/size". An unnamed root
// leaves the path empty, so its children's paths start with their own names, without a slash.
void Describe(BView* view, const std::string& parentPath, int depth, bool json,
	std::vector<std::string>* lines)
{
	std::string path = parentPath.empty() ? view->Name() : parentPath + "/" + view->Name();
	BViewDescription description;
	view->Describe(&description);
	if (json) {
		// Each fact brings its own leading comma, so the string can follow the font array directly
		// and may be empty.
		std::string extra;
		for (const auto& [name, value] : description.Facts())
			extra += "," + JsonString(name) + ":" + ValueJson(value);
		font_family family;
		font_style style;
		view->Font().GetFamilyAndStyle(&family, &style);
		lines->push_back("{\"path\":" + JsonString(path) + ",\"class\":"
			+ JsonString(ViewClassName(view)) + ",\"name\":" + JsonString(view->Name())
			+ ",\"label\":" + ValueJson(description.Label()) + ",\"frame\":"
			+ FrameJson(view->Frame()) + ",\"value\":" + ValueJson(description.ViewValue())
			+ ",\"font\":[" + JsonString(family) + "," + JsonString(style) + ","
			+ JsonFloat(view->Font().Size()) + "]" + extra + "}");
	} else {
		std::string summary = SummaryText(description);
		lines->push_back(std::string(size_t(depth) * 2, ' ') + ViewClassName(view) + " \""
			+ view->Name() + "\" " + FrameText(view->Frame())
			+ (summary.empty() ? "" : " " + summary));
	}
	for (int32 i = 0; i < view->CountChildren(); i++)
		Describe(view->ChildAt(i), path, depth + 1, json, lines);
}

struct Action {
	std::string verb;
	std::string name;
	std::string value;
};

// Splits at the first blank into verb and rest, then, for verbs that take a value, the rest at its
// first '=': "type Mode=a=b" gives the name "Mode" and the value "a=b". On failure action may be
// partly filled and must not be used.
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
	// An unknown verb also counts as wanting a value here, but the next test refuses it before
	// that matters.
	bool wantsValue = action->verb != "radio" && action->verb != "focus";
	if (action->verb != "select" && action->verb != "check" && action->verb != "radio"
		&& action->verb != "type" && action->verb != "slide" && action->verb != "focus") {
		*error = "unknown action '" + action->verb + "' (select, check, radio, type, slide, focus)";
		return false;
	}
	size_t equals = rest.find('=');
	if (wantsValue) {
		// Only the name must not be empty. "type NAME=" is valid and sets an empty text; check and
		// slide refuse an empty value further down.
		if (equals == std::string::npos || equals == 0) {
			*error = "action '" + text + "' needs NAME=VALUE";
			return false;
		}
		action->name = rest.substr(0, equals);
		action->value = rest.substr(equals + 1);
	} else {
		// These verbs do not split at '=': "radio a=b" looks for a control named "a=b".
		action->name = rest;
	}
	if (action->verb == "check") {
		std::string value = LowerCase(action->value);
		if (value != "on" && value != "off" && value != "true" && value != "false" && value != "1"
			&& value != "0") {
			*error = "check needs on or off, not '" + action->value + "'";
			return false;
		}
	}
	if (action->verb == "slide") {
		// strtol sets errno on overflow but does not clear it on success, so an old value would
		// refuse a good number. "12x" fails because end stops at the x; an empty value would parse
		// as 0 and needs its own test. The range test keeps the later cast to int32 exact.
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

// Returns null with the message already set, both when no view has the name and when the view
// found is of another class. Classes derived from T are accepted; kind serves only the message.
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
	// Dereferencing makes typeid report the object's actual class rather than BView, so view must
	// not be null. The demangled name is malloc'd, hence the free deleter; if demangling fails,
	// the mangled name is returned.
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

// Every branch sets the new state first and invokes afterwards, so whatever handles the message
// finds the control already changed. root must not be null.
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
		// The menu's own lookup goes first. Only if it finds nothing does the loop take the first
		// item whose label matches without regard to case. A field without a menu ends in the same
		// "has no item" message.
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
		// ParseAction has let through only the six accepted words, so whatever is not on, true or
		// 1 means off here.
		box->SetValue(
			value == "on" || value == "true" || value == "1" ? B_CONTROL_ON : B_CONTROL_OFF);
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
	if (action.verb == "focus") {
		// Looked up without FindControl because a view of any class may take the focus;
		// B_NAVIGABLE decides. No message is invoked.
		BView* view = root->FindView(action.name.c_str());
		if (view == nullptr) {
			*error = "no control named '" + action.name + "'";
			return false;
		}
		if ((view->Flags() & B_NAVIGABLE) == 0) {
			*error = "'" + action.name + "' does not take the focus";
			return false;
		}
		view->MakeFocus(true);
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
	// Only slide is left: ParseAction refuses verbs outside its six, and the other five have
	// returned above. It has also checked the number, so the conversion below needs no tests.
	auto* slider = FindControl<BSlider>(root, action, "slider", error);
	if (slider == nullptr)
		return false;
	slider->SetValue(int32(strtol(action.value.c_str(), nullptr, 10)));
	slider->Invoke();
	return true;
}
