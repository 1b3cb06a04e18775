// What each add-on gives the frame's four exported functions
// (EntryPoints.cpp). The frame updates the debug switch on Identify and
// Translate, checks Translate's arguments, serves a request whose output type
// equals the input type with the pass-through copy, answers GetConfigMessage
// without the describe or the problem request by leaving the message alone,
// and keeps every
// exception inside the add-on (B_NO_MEMORY for running out of memory,
// B_ERROR for anything else).
#ifndef ADD_ON_ROUTINES_H
#define ADD_ON_ROUTINES_H

#include "DataIO.h"
#include "Message.h"
#include "Rect.h"
#include "TranslatorFormats.h"

class BView;

// Identify as the add-on does it, arguments unchecked.
status_t IdentifyStream(BPositionIO* inSource, BMessage* ioExtension, translator_info* outInfo,
	uint32 outType);
// The add-on's routing table: streams not null, outType other than inType.
status_t RouteTranslation(BPositionIO* inSource, uint32 inType, BMessage* ioExtension,
	uint32 outType, BPositionIO* outDestination);
// The add-on's settings panel (MakeConfigView with its ConfigView).
status_t MakeSettingsView(BMessage* ioExtension, BView** outView, BRect* outExtent);
// Adds the settings vocabulary; called only when the host asked for it.
status_t DescribeSettings(BMessage* ioExtension);
// Adds B_TRANSLATOR_EXT_PROBLEM when the add-on's last save of its settings
// failed (an add-on that saves nothing adds nothing); called only when the
// host asked, with B_TRANSLATOR_EXT_PROBLEM_WANTED.
status_t ReportSettingsProblem(BMessage* ioExtension);

#endif
