#include "FileTranslation.h"

#include <cstdlib>

#include "GuardedOutput.h"
#include "HostStreams.h"
#include "SpoolIO.h"
#include "SpoolName.h"
#include "StatusName.h"
#include "TranslatorExtensions.h"
#include "TypeCode.h"

FileTranslation::FileTranslation(const BTranslatorRoster& roster,
	const TranslationRequest& request) :
	fRoster(roster),
	fRequest(request),
	fExtension(request.settings)
{
	fOutput.SetDurable(request.durable);
	fOutput.SetUnnamed(request.unnamed);
	fOutput.SetFilesOnly(request.filesOnly);
}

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

}  // namespace

status_t FileTranslation::_Fail(status_t status, const std::string& message)
{
	fMessage = message;
	return status;
}

status_t FileTranslation::Prepare(const std::string& input, BMessage* details)
{
	fInput = input;
	std::string error;
	status_t status = B_OK;
	fSource = OpenInput(input, fRequest.limits, &error, &status,
		fRequest.filesOnly ? InputUse::kFilesOnly : InputUse::kAny);
	if (!fSource)
		return _Fail(status != B_OK ? status : B_ERROR, error);

	// The settings message always carries the limits (0 where there is none).
	AddLimits(&fExtension, fRequest.limits);
	if (fRequest.threads > 0) {
		fExtension.RemoveName(B_TRANSLATOR_EXT_THREADS);
		fExtension.AddInt32(B_TRANSLATOR_EXT_THREADS, fRequest.threads);
	}
	// --from names the type; with one add-on loaded, that add-on reads it,
	// else the format tables choose. Without it the roster identifies IN.
	if (fRequest.inType) {
		fInfo.type = *fRequest.inType;
		fInfo.translator = fRoster.CountTranslators() == 1 ? 1 : 0;
	} else if (details != nullptr) {
		*details = fExtension;
		details->AddBool(B_TRANSLATOR_EXT_DETAILS, true);
		translator_info ignored{};
		fRoster.Identify(fSource.get(), details, &ignored, 0, nullptr, fRequest.outType);
		fSource->Seek(0, SEEK_SET);
	}
	return B_OK;
}

status_t FileTranslation::_Translate(BPositionIO* target, int64 maxOutput,
	const std::string& outputName)
{
	GuardedOutput destination(target, maxOutput);
	fSource->Seek(0, SEEK_SET);
	// An add-on that fails for a reason its status cannot tell says why.
	fExtension.RemoveName(B_TRANSLATOR_EXT_PROBLEM_WANTED);
	fExtension.RemoveName(B_TRANSLATOR_EXT_PROBLEM);
	fExtension.AddBool(B_TRANSLATOR_EXT_PROBLEM_WANTED, true);
	// What the add-on read otherwise than written, said beside the file.
	fExtension.RemoveName(B_TRANSLATOR_EXT_WARNINGS_WANTED);
	fExtension.RemoveName(B_TRANSLATOR_EXT_WARNING);
	fExtension.AddBool(B_TRANSLATOR_EXT_WARNINGS_WANTED, true);
	status_t status = fRoster.TranslateRouted(fSource.get(), fRequest.inType ? &fInfo : nullptr,
		&fExtension, &destination, fRequest.outType,
		fRequest.reencode ? uint32(B_TRANSLATE_REENCODE) : 0u, &fRoute);
	if (status == B_OK && destination.WriteError() != B_OK)
		status = destination.WriteError();
	if (status == B_OK && destination.LimitReached())
		status = B_NO_MEMORY;
	if (status == B_OK) {
		fBytesOut = destination.Reach();
		return B_OK;
	}
	// A stream that could not be read on (--max-input, no memory) says so:
	// the add-on only saw its data end.
	if (std::string problem
		= InputReadProblem(fSource.get(), InputName(fInput), fRequest.limits, &status);
		!problem.empty())
		return _Fail(status, problem);
	// The bitmap between two add-ons could not go to its temporary file:
	// the directory is at fault, not the input the reader reports.
	if (fRoute.spoolStatus != B_OK)
		return _Fail(fRoute.spoolStatus, SpoolFailureWords(fRoute.spoolStatus));
	if (destination.LimitReached()) {
		return _Fail(status,
			outputName + ": " + OutputLimitWords(fRequest.limits) + ": "
				+ DescribeStatus(B_NO_MEMORY));
	}
	// The add-on reports any refused write as its own status: the stream's
	// own error tells what happened.
	if (destination.WriteError() != B_OK) {
		return _Fail(status,
			outputName + ": cannot write: " + StatusMessage(destination.WriteError()));
	}
	if (std::string words = ExceededLimitWords(fExtension, fRequest.limits); !words.empty())
		return _Fail(status, InputName(fInput) + ": " + words + ": " + DescribeStatus(status));
	const char* problem = nullptr;
	if (fExtension.FindString(B_TRANSLATOR_EXT_PROBLEM, &problem) == B_OK && problem != nullptr
		&& problem[0] != '\0')
		return _Fail(status, InputName(fInput) + ": " + problem + ": " + DescribeStatus(status));
	// The kind of data, for the words: what --from said, else what the
	// add-ons find the input to be.
	translator_info found = fInfo;
	if (!fRequest.inType) {
		fSource->Seek(0, SEEK_SET);
		if (fRoster.Identify(fSource.get(), nullptr, &found) != B_OK)
			found.type = 0;
	}
	return _Fail(status,
		InputName(fInput) + ": "
			+ StatusMessage(status, found.type != 0 ? TypeWord(found.type) : ""));
}

std::vector<std::string> FileTranslation::Warnings() const
{
	std::vector<std::string> warnings;
	const char* text = nullptr;
	for (int32 index = 0; fExtension.FindString(B_TRANSLATOR_EXT_WARNING, index, &text) == B_OK;
		 index++) {
		if (text != nullptr && text[0] != '\0')
			warnings.push_back(InputName(fInput) + ": " + text);
	}
	return warnings;
}

status_t FileTranslation::TranslateToSpool(BSpoolIO* destination)
{
	return _Translate(destination, 0, SpoolName(*destination));
}

status_t FileTranslation::Write(const std::string& output)
{
	std::string error;
	if (status_t status = fOutput.Open(output, &error); status != B_OK)
		return _Fail(status, error);
	status_t status = _Translate(fOutput.Stream(), fRequest.limits.maxOutput, OutputName(output));
	if (status == B_OK && (status = fOutput.Finish(&error)) != B_OK)
		fMessage = error;
	if (status != B_OK)
		fOutput.Discard();
	// Only the rename is left: the input is not needed any more.
	fSource.reset();
	return status;
}

status_t FileTranslation::Commit()
{
	std::string error;
	if (status_t status = fOutput.Commit(&error); status != B_OK)
		return _Fail(status, error);
	return B_OK;
}
