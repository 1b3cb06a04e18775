#include "PngOutput.h"

#include <cstdio>

#include "Commands.h"
#include "KmedReader.h"
#include "PngWriter.h"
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
		if (!WritePng(output, image, &error))
			return Fail(error);
		return 0;
	}

	KmedStream animation;
	if (!ReadKmedStream(data, size, &animation, &error))
		return Fail("cannot express the add-on's output as PNG: " + error);
	printf("%zu frame%s on a %u x %u screen\n", animation.frames.size(),
		animation.frames.size() == 1 ? "" : "s", unsigned(animation.width),
		unsigned(animation.height));
	for (size_t i = 0; i < animation.frames.size(); i++) {
		const KmedFrame& frame = animation.frames[i];
		std::string path = FramePngPath(output, i + 1);
		if (!WritePng(path, frame.image, &error))
			return Fail(error);
		printf("frame %zu: %u x %u at (%d, %d), time %u (%.2f s): %s\n", i + 1,
			unsigned(frame.image.width), unsigned(frame.image.height), int(frame.image.left),
			int(frame.image.top), unsigned(frame.time), frame.time / 100.0, path.c_str());
	}
	return 0;
}
