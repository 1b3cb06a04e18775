// The parts of the bash completion and of the manual page that list the
// add-ons' settings, written from what the add-ons describe
// (SettingsVocabulary.h), so that neither has a setting of its own to keep.
// tools/update-settings-doc.sh puts them between the "settings-doc begin"
// and "settings-doc end" lines of host/transkit.bash-completion and
// host/transkit.1; a test checks that the files hold what transkit writes.
#ifndef SETTINGS_DOC_H
#define SETTINGS_DOC_H

#include <string>

#include "SettingsVocabulary.h"

// The completion's line of setting words: each key once, in the order the
// add-ons describe them, followed by "=".
std::string CompletionSettingsLines(const SettingsVocabulary& vocabulary);

// The manual page's list: per add-on a .SS heading and per key a .TP entry
// with its values, its help, its range and its default.
std::string ManualSettingsLines(const SettingsVocabulary& vocabulary);

#endif
