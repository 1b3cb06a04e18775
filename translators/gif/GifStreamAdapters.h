// The functions through which giflib reads and writes the platform streams.
#ifndef GIF_STREAM_ADAPTERS_H
#define GIF_STREAM_ADAPTERS_H

#include <exception>
#include <gif_lib.h>
#include <vector>

#include "DataIO.h"

// Reads made beside giflib (by our own LZW decoder, GifImageReader.h), each
// kept so that giflib can be handed the same results again, in the same
// order, when it must decode the same data after all. Where the stream has a
// position the bytes are read again from it (ReadAt, which moves nothing);
// elsewhere the log keeps them.
struct GifReadLog {
	struct Read {
		int length;  // asked for
		int result;  // what the stream's read gave
	};
	std::vector<Read> reads;
	off_t start = -1;  // where the first read started, -1 when unknown
	std::vector<uint8> bytes;  // what the reads gave, when start is unknown
	// While replaying: the reads handed to giflib so far, and their bytes.
	bool replaying = false;
	size_t replayed = 0;
	size_t replayedBytes = 0;

	void Clear();
};

// What a giflib handle's UserData points at: the stream, and whether a read
// came back short or failed (the stream gives no more).
struct GifStreamContext {
	BPositionIO* stream = nullptr;
	bool reachedEnd = false;
	// What the stream threw: kept here rather than unwound through giflib,
	// which would leave its handle behind; the call fails as a failed read or
	// write, and the reader throws it again once giflib has returned.
	std::exception_ptr thrown;
	// giflib's reads take the log's results first while it replays.
	GifReadLog log;
	// The length of the last read giflib asked for, and the last byte it gave.
	int lastLength = 0;
	uint8 lastByte = 0;
};

// Return the result of Read / Write on the context's stream unchanged (-1
// when the stream throws). While the context's log replays, a read of the
// length the next logged read asked for gives that read's result again; a
// read of another length ends the replay with a failed read (the log holds
// what giflib itself would have read, so this does not happen).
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

	// A read of the stream beside giflib, kept in the context's log (reader
	// is the GifReader); GifLzwDecoder's read function.
	static int ReadLogged(void* reader, uint8* buffer, int length);
	// The log starts again at the stream's position, or is handed to
	// giflib's next reads.
	void ClearLog();
	void ReplayLog();
	// A read was made that the log had no memory to keep.
	bool LogFailed() const { return fLogFailed; }

private:
	void _RethrowFromStream();

	GifStreamContext fContext;
	GifFileType* fGif = nullptr;
	int fError = 0;
	bool fLogFailed = false;
};

// giflib 5 names some ends of data differently from the read failure older
// releases reported: when the stream ran out during the failing call and the
// code is D_GIF_ERR_NO_SCRN_DSCR or none at all, the read failed.
int AdjustReadError(int code, const GifStreamContext& context);

#endif
