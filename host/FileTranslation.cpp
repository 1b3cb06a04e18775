#include "FileTranslation.h"

#include "HostStreams.h"
#include "KmedReader.h"
#include "PngReader.h"
#include "PngWriter.h"
#include "StatusName.h"
#include "TranslatorExtensions.h"

bool IsPngFile(BPositionIO* stream)
{
	return IsPngStream(stream);
}

std::unique_ptr<BPositionIO> OpenTranslationSource(const std::string& path, status_t* status,
	std::string* error)
{
	std::unique_ptr<BPositionIO> source = OpenInput(path, error, status);
	if (!source)
		return nullptr;
	// The add-ons take bitmap streams: a PNG is decoded into one first.
	if (IsPngStream(source.get())) {
		source = ReadPngAsBitmap(source.get(), error);
		if (!source) {
			*status = B_ILLEGAL_DATA;
			*error = path + ": " + *error;
			return nullptr;
		}
	}
	return source;
}

Roster::Choice ChooseAddOn(const Roster& roster, BPositionIO* source,
	const TranslationRequest& request, BMessage* details)
{
	Roster::Choice choice;
	if (request.inType) {
		if (roster.AddOns().size() == 1) {
			choice.addOn = roster.AddOns().front().get();
			choice.info.type = *request.inType;
			choice.status = B_OK;
		} else {
			choice = roster.ChooseFor(*request.inType, request.outType);
		}
		return choice;
	}
	if (details == nullptr)
		return roster.Identify(source, request.extension, request.outType);
	if (request.extension != nullptr)
		*details = *request.extension;
	details->AddBool(B_TRANSLATOR_EXT_DETAILS, true);
	return roster.Identify(source, details, request.outType);
}

status_t TranslateInto(const Roster::Choice& choice, BPositionIO* source,
	const TranslationRequest& request, OutputFile* output, int64* bytesOut, std::string* error)
{
	*bytesOut = 0;
	// PNG output is made from the add-on's stream once it is complete.
	BMallocIO pngStream;
	BPositionIO* destination = request.png ? &pngStream : output->Stream();
	source->Seek(0, SEEK_SET);
	status_t status = choice.addOn->Translate(source, &choice.info, request.extension,
		request.outType, destination);
	if (status != B_OK) {
		output->Discard();
		*error = DescribeStatus(status);
		return status;
	}
	if (request.png) {
		BitsImage image;
		size_t consumed;
		if (!ReadBitsImage(static_cast<const uint8*>(pngStream.Buffer()), pngStream.BufferLength(),
				&image, &consumed, error)) {
			output->Discard();
			*error = "cannot express the add-on's output as PNG: " + *error;
			return B_ILLEGAL_DATA;
		}
		if (!WritePng(output->Stream(), image, error, &status)) {
			output->Discard();
			if (status != B_OK)
				*error = "cannot write: " + DescribeStatus(status);
			return status != B_OK ? status : B_ERROR;
		}
	}
	off_t written = output->Stream()->Position();
	if (status_t finished = output->Finish(error); finished != B_OK) {
		output->Discard();
		return finished;
	}
	*bytesOut = written > 0 ? written : 0;
	return B_OK;
}
