// A settings panel's view tree as a host sees it: described line by line,
// and acted on as a user would act on its controls.
#ifndef PANEL_TREE_H
#define PANEL_TREE_H

#include <string>
#include <vector>

#include "View.h"

// The class of a view as written in the source ("BCheckBox", "ConfigView").
std::string ViewClassName(const BView* view);

// One line per view, depth first, the root first. As JSON, each line is an
// object with "path" (names from the root, joined by '/'), "class", "name",
// "label" (or null), "frame" [left, top, right, bottom] in the parent's
// coordinates, "value" (int for check boxes, radio buttons and sliders, the
// text for text controls, the shown text for menu fields, else null), "font"
// [family, style, size], and per class "message" (the four-character code),
// "divider", "items", "limits", "hashMarks", "border". As text, an indented
// outline with the same facts.
std::vector<std::string> DescribeTree(BView* root, bool json);

// Performs one action on the control it names, as a user's click or typing
// would: the control's value or text changes and the control invokes its
// message, which its target then receives on the window's thread. Call it
// on the window's thread. Actions:
//   select FIELD=ITEM   choose ITEM from the menu field FIELD
//   check NAME=on|off   set the check box NAME
//   radio NAME          turn on the radio button NAME
//   type NAME=TEXT      type TEXT into the text control NAME and commit it
//   slide NAME=N        move the slider NAME to N
//   focus NAME          give NAME the focus, as Tab would
// Returns false with a message for an action it cannot perform.
bool PerformAction(BView* root, const std::string& action, std::string* error);

// Checks an action's form (verb and arguments) without a view tree.
bool CheckActionSyntax(const std::string& action, std::string* error);

#endif
