// The four exported functions, the same in every add-on; each add-on's own
// work comes through the routines of AddOnRoutines.h.
#include "AddOnRoutines.h"
#include "DebugSwitch.h"
#include "ExtensionRequest.h"
#include "GuardedCall.h"
#include "LazyLibrary.h"
#include "PassThrough.h"
#include "TranslatorAddOn.h"
#include "TranslatorExtensions.h"

#include <string>

namespace {

// A format library that cannot be opened (LazyLibrary.h) fails the call
// with B_ENTRY_NOT_FOUND; a host that asks why is told which library.
template<typename Body>
status_t NamingMissingLibrary(BMessage* ioExtension, Body&& body)
{
	// GuardedCall would answer MissingLibrary with the same status, but it has no message in which
	// to name the library, so the catch must sit inside it.
	try {
		return body();
	} catch (const MissingLibrary& missing) {
		if (IsExtensionRequested(ioExtension, B_TRANSLATOR_EXT_PROBLEM_WANTED)) {
			// Building the text can itself run out of memory; that exception leaves this handler
			// and GuardedCall answers B_NO_MEMORY.
			std::string words = std::string("the ") + translatorName + " needs " + missing.File()
				+ ", which cannot be loaded";
			// AddString appends, so an answer left from an earlier call is removed first to keep a
			// single value.
			ioExtension->RemoveName(B_TRANSLATOR_EXT_PROBLEM);
			ioExtension->AddString(B_TRANSLATOR_EXT_PROBLEM, words.c_str());
		}
		return B_ENTRY_NOT_FOUND;
	}
}

}  // namespace

status_t Identify(BPositionIO* inSource, const translation_format*, BMessage* ioExtension,
	translator_info* outInfo, uint32 outType)
{
	gDebugSwitch.Update();
	return GuardedCall([&] {
		return NamingMissingLibrary(ioExtension,
			[&] { return IdentifyStream(inSource, ioExtension, outInfo, outType); });
	});
}

status_t Translate(BPositionIO* inSource, const translator_info* inInfo, BMessage* ioExtension,
	uint32 outType, BPositionIO* outDestination)
{
	gDebugSwitch.Update();
	// inInfo is dereferenced below, and RouteTranslation takes both streams as not null.
	if (inSource == nullptr || inInfo == nullptr || outDestination == nullptr)
		return B_BAD_VALUE;
	return GuardedCall([&] {
		// Equal types must be taken out here, because RouteTranslation expects them to differ.
		if (outType == inInfo->type)
			return CopyStream(inSource, outDestination);
		return NamingMissingLibrary(ioExtension, [&] {
			return RouteTranslation(inSource, inInfo->type, ioExtension, outType, outDestination);
		});
	});
}

status_t MakeConfig(BMessage* ioExtension, BView** outView, BRect* outExtent)
{
	return GuardedCall([&] { return MakeSettingsView(ioExtension, outView, outExtent); });
}

status_t GetConfigMessage(BMessage* ioExtension)
{
	bool describe = IsExtensionRequested(ioExtension, B_TRANSLATOR_EXT_DESCRIBE);
	bool problem = IsExtensionRequested(ioExtension, B_TRANSLATOR_EXT_PROBLEM_WANTED);
	// A null message counts as no request, so past this line ioExtension is not null.
	if (!describe && !problem)
		return B_OK;
	return GuardedCall([&] {
		// When both are requested, a failed description is returned and the problem is not
		// reported; when only the problem is wanted, status starts as B_OK so the report still
		// runs.
		status_t status = describe ? DescribeSettings(ioExtension) : B_OK;
		if (status == B_OK && problem)
			status = ReportSettingsProblem(ioExtension);
		return status;
	});
}
