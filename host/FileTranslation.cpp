#include "FileTranslation.h"

#include "HostStreams.h"
#include "SpoolIO.h"
#include "SpoolName.h"
#include "TranslatorExtensions.h"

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

status_t FileTranslation::_Translate(BPositionIO* target, std::optional<int64> outputRoom,
	const std::string& outputName)
{
	TranslationCall call;
	call.source = fSource.get();
	call.sourceName = InputName(fInput);
	if (fRequest.inType)
		call.sourceInfo = fInfo;
	call.destination = target;
	call.destinationName = outputName;
	call.outType = fRequest.outType;
	call.flags = fRequest.reencode ? uint32(B_TRANSLATE_REENCODE) : 0u;
	call.limits = fRequest.limits;
	call.outputRoom = outputRoom;
	TranslationResult result = TranslateAndExplain(fRoster, call, &fExtension);
	fRoute = result.route;
	fWarnings = std::move(result.warnings);
	fIncomplete = result.incomplete;
	if (result.status != B_OK)
		return _Fail(result.status, result.message);
	fBytesOut = result.reach;
	return B_OK;
}

status_t FileTranslation::TranslateToSpool(BSpoolIO* destination)
{
	return _Translate(destination, std::nullopt, SpoolName(*destination));
}

status_t FileTranslation::Write(const std::string& output)
{
	std::string error;
	if (status_t status = fOutput.Open(output, &error); status != B_OK)
		return _Fail(status, error);
	const int64 maxOutput = fRequest.limits.maxOutput;
	status_t status = _Translate(fOutput.Stream(),
		maxOutput > 0 ? std::optional<int64>(maxOutput) : std::nullopt, OutputName(output));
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
