// The bridge between libjpeg and the platform streams, shared by the reader
// and the writer: a source manager that reads the input stream in chunks, a
// destination manager that writes the output stream, and an error manager
// that counts libjpeg's warnings and leaves a failed call by longjmp.
//
// libjpeg reports an error by calling error_exit, which here jumps back to
// the frame that called setjmp: that frame must hold no object with a
// destructor, so everything a translation allocates hangs off its JpegCall
// (or the caller's frame) and is freed after the jump.
#ifndef JPEG_CALLBACKS_H
#define JPEG_CALLBACKS_H

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include "DataIO.h"

// libjpeg's message buffer size (jpeglib.h's JMSG_LENGTH_MAX).
constexpr size_t kJpegMessageLength = 200;

struct JpegError {
	jpeg_error_mgr manager;
	jmp_buf jump;
	// The status the call ends with when libjpeg gives up: set by the stream
	// functions (the stream's own status, or a short write); otherwise
	// libjpeg's error means bad data.
	status_t status = B_OK;
	// libjpeg's first warning, in its words; the count is manager's
	// num_warnings.
	char firstWarning[kJpegMessageLength] = {};
	char error[kJpegMessageLength] = {};
	// Set once the source ran out of data and libjpeg was given an end of
	// image in its place, with the rows handed out by then.
	bool dataEnded = false;
	JDIMENSION rowsWhenEnded = 0;
};

// The stream bytes libjpeg reads through, kChunkBytes at a time.
struct JpegSource {
	static constexpr size_t kChunkBytes = 64 * 1024;
	jpeg_source_mgr manager;
	BPositionIO* stream = nullptr;
	JpegError* error = nullptr;
	j_decompress_ptr decompress = nullptr;
	JOCTET buffer[kChunkBytes];
};

struct JpegDestination {
	static constexpr size_t kChunkBytes = 64 * 1024;
	jpeg_destination_mgr manager;
	BPositionIO* stream = nullptr;
	JpegError* error = nullptr;
	JOCTET buffer[kChunkBytes];
};

// Sets up error's manager for a call and returns it for cinfo.err.
jpeg_error_mgr* UseJpegError(JpegError* error);

// Hands source's manager to decompress, reading from stream at its position.
void UseJpegSource(j_decompress_ptr decompress, JpegSource* source, BPositionIO* stream,
	JpegError* error);

// Hands destination's manager to compress, writing to stream.
void UseJpegDestination(j_compress_ptr compress, JpegDestination* destination, BPositionIO* stream,
	JpegError* error);

// True when libjpeg gave up because the samples are not of 8 bits. Debian
// 12's libjpeg-turbo (2.1) decodes a JPEG of 12-bit samples only through a
// 12-bit build of the library, which nothing here links: its 8-bit one stops
// at the first scan, after the frame header was read.
bool StoppedOnSamplePrecision(const JpegError& error);

// The status of a call that libjpeg ended by longjmp: the stream's own, or
// B_NO_TRANSLATOR for samples of another precision (this add-on cannot read
// the file, though it is no damaged JPEG), else B_ILLEGAL_DATA.
status_t JpegFailureStatus(const JpegError& error);

#endif
