// The functions through which giflib reads and writes the platform streams.
#ifndef GIF_STREAM_ADAPTERS_H
#define GIF_STREAM_ADAPTERS_H

#include <exception>
#include <gif_lib.h>

#include "DataIO.h"

// What a giflib handle's UserData points at: the stream, and whether a read
// came back short or failed (the stream gives no more).
struct GifStreamContext {
	BPositionIO* stream = nullptr;
	bool reachedEnd = false;
	// What the stream threw: kept here rather than unwound through giflib,
	// which would leave its handle behind; the call fails as a failed read or
	// write, and the reader throws it again once giflib has returned.
	std::exception_ptr thrown;
};

// Return the result of Read / Write on the context's stream unchanged (-1
// when the stream throws).
int ReadFromStream(GifFileType* gif, GifByteType* buffer, int length);
int WriteToStream(GifFileType* gif, const GifByteType* buffer, int length);

// Owns a giflib reading handle; closes it when it goes. The handle carries
// the giflib code of its last failure itself (Error); the thread's pending
// code plays no part (see GifErrors.h).
class GifReader {
public:
	GifReader() = default;
	~GifReader();
	GifReader(const GifReader&) = delete;
	GifReader& operator=(const GifReader&) = delete;

	// DGifOpen on the stream at its current position. On failure returns false
	// with Error set. Either way the thread's pending code is cleared, as for
	// any open.
	bool Open(BPositionIO* stream);
	// Records the failure of a later operation on the handle as Error (or
	// throws again what the stream threw during it).
	void NoteFailure();
	void Close();

	// The recorded giflib code (after AdjustReadError), 0 when none.
	int Error() const { return fError; }

	GifFileType* Handle() const { return fGif; }
	const GifStreamContext& Context() const { return fContext; }

private:
	void _RethrowFromStream();

	GifStreamContext fContext;
	GifFileType* fGif = nullptr;
	int fError = 0;
};

// giflib 5 names some ends of data differently from the read failure older
// releases reported: when the stream ran out during the failing call and the
// code is D_GIF_ERR_NO_SCRN_DSCR or none at all, the read failed.
int AdjustReadError(int code, const GifStreamContext& context);

#endif
