#include "PngCallbacks.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "DebugSwitch.h"

namespace {

PngCall* CallOf(png_structp png)
{
	return static_cast<PngCall*>(png_get_error_ptr(png));
}

// A host's stream that throws must not unwind through libpng, which would
// leave its structures behind: the exception ends here as a status, and
// libpng is left by its own error path once the handler is done.
// Returns false, with the call's status set, when the stream threw.
template<typename Call>
bool CatchingStreamCall(PngCall* call, ssize_t* result, Call&& streamCall)
{
	try {
		*result = streamCall();
		return true;
	} catch (const std::bad_alloc&) {
		call->status = B_NO_MEMORY;
	} catch (...) {
		call->status = B_ERROR;
	}
	return false;
}

void ReadData(png_structp png, png_bytep data, size_t length)
{
	PngCall* call = CallOf(png);
	ssize_t got = 0;
	if (!CatchingStreamCall(call, &got, [&] { return call->stream->Read(data, length); }))
		png_error(png, "the stream failed");
	if (got < 0) {
		call->status = status_t(got);
		png_error(png, "the stream cannot be read");
	}
	if (size_t(got) != length) {
		call->status = B_ILLEGAL_DATA;
		png_error(png, "the PNG data ends early");
	}
}

void WriteData(png_structp png, png_bytep data, size_t length)
{
	PngCall* call = CallOf(png);
	ssize_t written = 0;
	if (!CatchingStreamCall(call, &written, [&] { return call->stream->Write(data, length); }))
		png_error(png, "the output failed");
	if (written < 0) {
		call->status = status_t(written);
		png_error(png, "the output cannot be written");
	}
	// libpng hands over what it must write whole: a short write loses data.
	if (size_t(written) != length) {
		call->status = B_DEVICE_FULL;
		png_error(png, "the output took only part of the data");
	}
}

void Flush(png_structp)
{
}

void OnError(png_structp png, png_const_charp message)
{
	if (gDebugSwitch.IsOn())
		fprintf(stderr, "PNG Translator - libpng error: %s\n", message);
	png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp message)
{
	if (gDebugSwitch.IsOn())
		fprintf(stderr, "PNG Translator - libpng warning: %s\n", message);
}

png_voidp Allocate(png_structp png, png_alloc_size_t size)
{
	void* memory = malloc(size);
	if (memory == nullptr && png != nullptr)
		static_cast<PngCall*>(png_get_mem_ptr(png))->status = B_NO_MEMORY;
	return memory;
}

void Release(png_structp, png_voidp memory)
{
	free(memory);
}

}  // namespace

png_structp CreatePngReader(PngCall* call)
{
	png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, call, OnError, OnWarning,
		call, Allocate, Release);
	if (png != nullptr)
		png_set_read_fn(png, call, ReadData);
	return png;
}

png_structp CreatePngWriter(PngCall* call)
{
	png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, call, OnError, OnWarning,
		call, Allocate, Release);
	if (png != nullptr)
		png_set_write_fn(png, call, WriteData, Flush);
	return png;
}

status_t PngFailureStatus(const PngCall& call)
{
	return call.status != B_OK ? call.status : B_ILLEGAL_DATA;
}
