#include "PngOutput.h"

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

#include "Commands.h"
#include "KmedReader.h"
#include "OutputFile.h"
#include "PngWriter.h"
#include "StatusName.h"
#include "TranslatorFormats.h"

std::string FramePngPath(const std::string& output, size_t frame)
{
	char number[24];
	snprintf(number, sizeof(number), "-%04zu", frame);
	const std::string suffix = ".png";
	bool hasSuffix = output.size() >= suffix.size()
		&& output.compare(output.size() - suffix.size(), suffix.size(), suffix) == 0;
	std::string stem = hasSuffix ? output.substr(0, output.size() - suffix.size()) : output;
	return stem + number + suffix;
}

namespace {

// Writes one image as a PNG through output (opened on path); false after a
// message naming the file.
bool WriteOnePng(const BitsImage& image, const std::string& path, OutputFile* output)
{
	std::string error;
	if (output->Open(path, &error) != B_OK) {
		Fail(error);
		return false;
	}
	status_t status;
	if (!WritePng(output->Stream(), image, &error, &status)) {
		std::string name = path == "-" ? "standard output" : path;
		Fail(name + ": cannot write: " + (status != B_OK ? DescribeStatus(status) : error));
		output->Discard();
		return false;
	}
	if (output->Finish(&error) != B_OK) {
		Fail(error);
		return false;
	}
	return true;
}

}  // namespace

int WritePngOutput(const BMallocIO& stream, uint32 viaType, const std::string& output)
{
	const uint8* data = static_cast<const uint8*>(stream.Buffer());
	size_t size = stream.BufferLength();
	std::string error;

	if (viaType != FourCC("kmed")) {
		BitsImage image;
		size_t consumed;
		if (!ReadBitsImage(data, size, &image, &consumed, &error))
			return Fail("cannot express the add-on's output as PNG: " + error);
		OutputFile file;
		if (!WriteOnePng(image, output, &file))
			return 1;
		if (file.Commit(&error) != B_OK)
			return Fail(error);
		return 0;
	}

	KmedStream animation;
	if (!ReadKmedStream(data, size, &animation, &error))
		return Fail("cannot express the add-on's output as PNG: " + error);
	printf("%zu frame%s on a %u x %u screen\n", animation.frames.size(),
		animation.frames.size() == 1 ? "" : "s", unsigned(animation.width),
		unsigned(animation.height));
	// Every frame is written to its temporary file first; only when all are
	// whole do they replace their names, so a failure leaves no frame of this
	// run behind and every file that was there before as it was.
	std::vector<std::unique_ptr<OutputFile>> files;
	for (size_t i = 0; i < animation.frames.size(); i++) {
		const KmedFrame& frame = animation.frames[i];
		std::string path = FramePngPath(output, i + 1);
		files.push_back(std::make_unique<OutputFile>());
		if (!WriteOnePng(frame.image, path, files.back().get()))
			return 1;
		printf("frame %zu: %u x %u at (%d, %d), time %u (%.2f s): %s\n", i + 1,
			unsigned(frame.image.width), unsigned(frame.image.height), int(frame.image.left),
			int(frame.image.top), unsigned(frame.time), frame.time / 100.0, path.c_str());
	}
	for (size_t i = 0; i < files.size(); i++) {
		if (files[i]->Commit(&error) != B_OK) {
			// Of the frames already renamed, the new ones go again; one
			// that replaced a file is kept rather than leave neither.
			for (size_t done = 0; done < i; done++) {
				if (!files[done]->Existed())
					unlink(files[done]->Path().c_str());
			}
			return Fail(error);
		}
	}
	return 0;
}
