#include "Translation.h"

#include <cstdlib>

#include "GuardedOutput.h"
#include "HostStreams.h"
#include "SpoolIO.h"
#include "StatusName.h"
#include "StreamSlice.h"
#include "TranslatorExtensions.h"
#include "TypeCode.h"

namespace {

// "the temporary directory /x (TMPDIR) cannot take the bitmap between the
// add-ons: no such file or directory: B_ENTRY_NOT_FOUND (0x80006003)".
std::string SpoolFailureWords(status_t status)
{
	const char* variable = getenv("TMPDIR");
	bool fromVariable = variable != nullptr && variable[0] != '\0';
	return "the temporary directory " + SpoolDirectory()
		+ (fromVariable ? " (TMPDIR)" : " (TMPDIR is not set)")
		+ " cannot take the bitmap between the add-ons: " + StatusMessage(status);
}

std::string OutputLimitMessage(const TranslationCall& call)
{
	return call.destinationName + ": " + OutputLimitWords(call.limits) + ": "
		+ DescribeStatus(B_LIMIT_REACHED);
}

// A source that could not be read on says so, as the add-on only saw its
// data end: a stream past --max-input or out of memory, a failed read of
// the file, or of the stream a stretch is cut from. "" when it read well.
std::string SourceReadProblem(const TranslationCall& call, status_t* status)
{
	if (std::string problem = InputReadProblem(call.source, call.sourceName, call.limits, status);
		!problem.empty())
		return problem;
	if (const auto* slice = dynamic_cast<const StreamSlice*>(call.source);
		slice != nullptr && slice->ReadError() != B_OK) {
		*status = slice->ReadError();
		return call.sourceName + ": cannot read: " + StatusMessage(*status);
	}
	return "";
}

// The kind of data, for the words: what the caller said, else what the
// add-ons find the source to be; "" when none reads it.
std::string SourceTypeWord(const BTranslatorRoster& roster, const TranslationCall& call)
{
	translator_info found{};
	if (call.sourceInfo) {
		found = *call.sourceInfo;
	} else {
		call.source->Seek(0, SEEK_SET);
		if (roster.Identify(call.source, nullptr, &found) != B_OK)
			found.type = 0;
	}
	return found.type != 0 ? TypeWord(found.type) : "";
}

// The failed call's message, the first that applies: the source's read,
// the bitmap between two add-ons, the output's limit and write, then what
// the add-on told (a limit met, its own words), else its status. *status
// becomes the status the message ends with.
std::string Explain(const BTranslatorRoster& roster, const TranslationCall& call,
	const GuardedOutput& destination, const translation_route& route, const BMessage& settings,
	status_t* status)
{
	if (std::string problem = SourceReadProblem(call, status); !problem.empty())
		return problem;
	// The directory is at fault, not the input the reader reports.
	if (route.spoolStatus != B_OK) {
		*status = route.spoolStatus;
		return SpoolFailureWords(*status);
	}
	if (destination.LimitReached()) {
		*status = B_LIMIT_REACHED;
		return OutputLimitMessage(call);
	}
	// The add-on reports any refused write as its own status: the stream's
	// own error tells what happened.
	if (destination.WriteError() != B_OK) {
		*status = destination.WriteError();
		return call.destinationName + ": cannot write: " + StatusMessage(*status);
	}
	const std::string& subject = call.subject.empty() ? call.sourceName : call.subject;
	if (std::string words = ExceededLimitWords(settings, call.limits); !words.empty())
		return subject + ": " + words + ": " + DescribeStatus(*status);
	const char* problem = nullptr;
	if (settings.FindString(B_TRANSLATOR_EXT_PROBLEM, &problem) == B_OK && problem != nullptr
		&& problem[0] != '\0')
		return subject + ": " + problem + ": " + DescribeStatus(*status);
	return subject + ": " + (call.doing.empty() ? "" : call.doing + ": ")
		+ StatusMessage(*status, SourceTypeWord(roster, call));
}

// Asks the add-on for the words of a failure and for its warnings, afresh.
void AskForWords(BMessage* settings)
{
	for (const char* name : {B_TRANSLATOR_EXT_PROBLEM_WANTED, B_TRANSLATOR_EXT_PROBLEM,
			 B_TRANSLATOR_EXT_WARNINGS_WANTED, B_TRANSLATOR_EXT_WARNING, B_TRANSLATOR_EXT_NOTE,
			 B_TRANSLATOR_EXT_INCOMPLETE})
		settings->RemoveName(name);
	settings->AddBool(B_TRANSLATOR_EXT_PROBLEM_WANTED, true);
	settings->AddBool(B_TRANSLATOR_EXT_WARNINGS_WANTED, true);
}

std::vector<std::string> WarningsOf(const TranslationCall& call, const BMessage& settings)
{
	const std::string& subject = call.subject.empty() ? call.sourceName : call.subject;
	std::vector<std::string> warnings;
	const char* text = nullptr;
	for (int32 index = 0; settings.FindString(B_TRANSLATOR_EXT_WARNING, index, &text) == B_OK;
		 index++) {
		if (text != nullptr && text[0] != '\0')
			warnings.push_back(subject + ": " + text);
	}
	return warnings;
}

}  // namespace

TranslationResult TranslateAndExplain(const BTranslatorRoster& roster, const TranslationCall& call,
	BMessage* settings)
{
	TranslationResult result;
	// Earlier files of the run may have used the whole output budget.
	if (call.outputRoom && *call.outputRoom <= 0) {
		result.status = B_LIMIT_REACHED;
		result.message = OutputLimitMessage(call);
		return result;
	}
	AddLimits(settings, call.limits);
	AskForWords(settings);
	settings->RemoveName(B_TRANSLATOR_EXT_DISCARDED_ON_FAILURE);
	if (call.discardedOnFailure)
		settings->AddBool(B_TRANSLATOR_EXT_DISCARDED_ON_FAILURE, true);
	GuardedOutput destination(call.destination, call.outputRoom.value_or(0));
	call.source->Seek(0, SEEK_SET);
	status_t status
		= roster.TranslateRouted(call.source, call.sourceInfo ? &*call.sourceInfo : nullptr,
			settings, &destination, call.outType, call.flags, &result.route);
	if (status == B_OK && destination.WriteError() != B_OK)
		status = destination.WriteError();
	if (status == B_OK && destination.LimitReached())
		status = B_LIMIT_REACHED;
	result.reach = destination.Reach();
	result.roomReached = destination.LimitReached();
	result.warnings = WarningsOf(call, *settings);
	bool incomplete = false;
	result.incomplete
		= settings->FindBool(B_TRANSLATOR_EXT_INCOMPLETE, &incomplete) == B_OK && incomplete;
	if (status != B_OK)
		result.message = Explain(roster, call, destination, result.route, *settings, &status);
	result.status = status;
	return result;
}
