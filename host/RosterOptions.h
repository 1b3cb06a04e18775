// The roster as the verbs' --addon options and TRANSKIT_ADDONS make it.
#ifndef ROSTER_OPTIONS_H
#define ROSTER_OPTIONS_H

#include <string>
#include <vector>

#include "TranslatorRoster.h"

// Loads the add-ons asked for in wanted (each a path, or a stem or published
// name looked up where add-ons come from); with none asked for, those of
// TRANSKIT_ADDONS, else the built-in directory. Warnings about add-ons passed
// over go to standard error. Returns false with a message when an add-on
// cannot be loaded or none is found.
bool LoadRoster(const std::vector<std::string>& wanted, BTranslatorRoster* roster,
	std::string* error);

// The add-on's file stem ("Wicket"), or "" for an unknown id.
std::string TranslatorStem(const BTranslatorRoster& roster, translator_id id);

// What translate -v says of a route: "translated by Wicket ('GIF ' -> 'bits')",
// or "read by Sorrel ('XPM ' -> 'bits'), written by Wicket ('bits' -> 'GIF ')",
// the latter after "re-encoded through bits (settings given): " when the
// source was of the wanted type already.
std::string DescribeRoute(const BTranslatorRoster& roster, const translation_route& route,
	uint32 outType);

#endif
