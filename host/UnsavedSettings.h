// Telling the user that an add-on's settings panel could not save its
// settings: they then hold only while this run keeps the add-on loaded.
#ifndef UNSAVED_SETTINGS_H
#define UNSAVED_SETTINGS_H

#include "TranslatorRoster.h"

// Asks the add-on whether its last save of its settings failed
// (GetConfigMessage with "problem:wanted") and, when it did, says so on
// standard error: "transkit: warning: Wicket: could not save the settings in
// DIR: HOME does not exist; they are kept for this run only". True when a
// line was written.
bool WarnOfUnsavedSettings(const BTranslatorRoster& roster, translator_id id);

#endif
