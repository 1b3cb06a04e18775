#include "JpegCallbacks.h"

#include <cstring>
#include <new>

#include "DebugSwitch.h"

namespace {

JpegError* ErrorOf(j_common_ptr cinfo)
{
	return reinterpret_cast<JpegError*>(cinfo->err);
}

void ExitOnError(j_common_ptr cinfo)
{
	JpegError* error = ErrorOf(cinfo);
	(*cinfo->err->format_message)(cinfo, error->error);
	if (gDebugSwitch.IsOn())
		fprintf(stderr, "JPEG Translator - libjpeg error: %s\n", error->error);
	longjmp(error->jump, 1);
}

// Warnings (level -1) are counted and the first kept; trace messages are
// dropped.
void EmitMessage(j_common_ptr cinfo, int level)
{
	if (level >= 0)
		return;
	JpegError* error = ErrorOf(cinfo);
	if (cinfo->err->num_warnings++ == 0)
		(*cinfo->err->format_message)(cinfo, error->firstWarning);
	if (gDebugSwitch.IsOn()) {
		char text[kJpegMessageLength];
		(*cinfo->err->format_message)(cinfo, text);
		fprintf(stderr, "JPEG Translator - libjpeg warning: %s\n", text);
	}
}

void OutputMessage(j_common_ptr)
{
}

// A host's stream that throws must not unwind through libjpeg: the
// exception ends here as a status, and libjpeg is left by its own error
// path once the handler is done. False, with the status set, when it threw.
template<typename Call>
bool CatchingStreamCall(JpegError* error, ssize_t* result, Call&& streamCall)
{
	try {
		*result = streamCall();
		return true;
	} catch (const std::bad_alloc&) {
		error->status = B_NO_MEMORY;
	} catch (...) {
		error->status = B_ERROR;
	}
	return false;
}

JpegSource* SourceOf(j_decompress_ptr cinfo)
{
	return reinterpret_cast<JpegSource*>(cinfo->src);
}

void InitSource(j_decompress_ptr)
{
}

// As libjpeg's own file source does: at the end of the data an end-of-image
// marker stands in for the rest, with a warning, so a file cut short decodes
// as far as its data goes.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
	JpegSource* source = SourceOf(cinfo);
	ssize_t got = 0;
	if (!CatchingStreamCall(source->error, &got,
			[&] { return source->stream->Read(source->buffer, JpegSource::kChunkBytes); }))
		ERREXIT(cinfo, JERR_FILE_READ);
	if (got < 0) {
		source->error->status = status_t(got);
		ERREXIT(cinfo, JERR_FILE_READ);
	}
	if (got == 0) {
		if (!source->error->dataEnded) {
			source->error->dataEnded = true;
			source->error->rowsWhenEnded = cinfo->output_scanline;
		}
		WARNMS(cinfo, JWRN_JPEG_EOF);
		source->buffer[0] = JOCTET(0xFF);
		source->buffer[1] = JOCTET(JPEG_EOI);
		got = 2;
	}
	source->manager.next_input_byte = source->buffer;
	source->manager.bytes_in_buffer = size_t(got);
	return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
	if (count <= 0)
		return;
	JpegSource* source = SourceOf(cinfo);
	while (count > long(source->manager.bytes_in_buffer)) {
		count -= long(source->manager.bytes_in_buffer);
		FillInputBuffer(cinfo);
	}
	source->manager.next_input_byte += size_t(count);
	source->manager.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr)
{
}

JpegDestination* DestinationOf(j_compress_ptr cinfo)
{
	return reinterpret_cast<JpegDestination*>(cinfo->dest);
}

// Writes size bytes of the buffer whole, or leaves by libjpeg's error.
void WriteBuffer(j_compress_ptr cinfo, size_t size)
{
	JpegDestination* destination = DestinationOf(cinfo);
	if (size == 0)
		return;
	ssize_t written = 0;
	if (!CatchingStreamCall(destination->error, &written,
			[&] { return destination->stream->Write(destination->buffer, size); }))
		ERREXIT(cinfo, JERR_FILE_WRITE);
	if (written < 0) {
		destination->error->status = status_t(written);
		ERREXIT(cinfo, JERR_FILE_WRITE);
	}
	if (size_t(written) != size) {
		destination->error->status = B_DEVICE_FULL;
		ERREXIT(cinfo, JERR_FILE_WRITE);
	}
}

void InitDestination(j_compress_ptr cinfo)
{
	JpegDestination* destination = DestinationOf(cinfo);
	destination->manager.next_output_byte = destination->buffer;
	destination->manager.free_in_buffer = JpegDestination::kChunkBytes;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
	// libjpeg calls this with the whole buffer full, whatever free_in_buffer
	// says.
	WriteBuffer(cinfo, JpegDestination::kChunkBytes);
	InitDestination(cinfo);
	return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
	JpegDestination* destination = DestinationOf(cinfo);
	WriteBuffer(cinfo, JpegDestination::kChunkBytes - destination->manager.free_in_buffer);
}

}  // namespace

jpeg_error_mgr* UseJpegError(JpegError* error)
{
	jpeg_error_mgr* manager = jpeg_std_error(&error->manager);
	manager->error_exit = ExitOnError;
	manager->emit_message = EmitMessage;
	manager->output_message = OutputMessage;
	return manager;
}

void UseJpegSource(j_decompress_ptr decompress, JpegSource* source, BPositionIO* stream,
	JpegError* error)
{
	source->stream = stream;
	source->error = error;
	source->manager.init_source = InitSource;
	source->manager.fill_input_buffer = FillInputBuffer;
	source->manager.skip_input_data = SkipInputData;
	source->manager.resync_to_restart = jpeg_resync_to_restart;
	source->manager.term_source = TermSource;
	source->manager.next_input_byte = nullptr;
	source->manager.bytes_in_buffer = 0;
	decompress->src = &source->manager;
}

void UseJpegDestination(j_compress_ptr compress, JpegDestination* destination, BPositionIO* stream,
	JpegError* error)
{
	destination->stream = stream;
	destination->error = error;
	destination->manager.init_destination = InitDestination;
	destination->manager.empty_output_buffer = EmptyOutputBuffer;
	destination->manager.term_destination = TermDestination;
	compress->dest = &destination->manager;
}

bool StoppedOnSamplePrecision(const JpegError& error)
{
	return error.status == B_OK && error.manager.msg_code == JERR_BAD_PRECISION;
}

status_t JpegFailureStatus(const JpegError& error)
{
	if (error.status != B_OK)
		return error.status;
	return StoppedOnSamplePrecision(error) ? B_NO_TRANSLATOR : B_ILLEGAL_DATA;
}
