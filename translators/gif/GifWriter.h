// The giflib writing handle on a platform stream, the writing twin of
// GifReader (GifStreamAdapters.h).
//
// giflib 5 passes over the result of some of its writes (parts of the screen
// descriptor and of extension blocks, the trailer), so the handle's output
// function notes a write that the stream refused or cut short: the operation
// during which it happened counts as failed, and from then on nothing goes
// out but the trailer of the close. The output then holds what was written
// before the failure.
//
// The handle carries the giflib code of its first failure itself (Error), so
// the thread's pending code plays no part between open and close.
#ifndef GIF_WRITER_H
#define GIF_WRITER_H

#include <gif_lib.h>

#include "DataIO.h"
#include "GifLossyEncoder.h"
#include "GifLzwEncoder.h"
#include "GifStreamAdapters.h"

// With false, GifWriter::PutLine hands the rows to EGifPutLine, as if our
// encoder were not there: tests set the two ways side by side.
void UseOwnLzwEncoderForTesting(bool use);

class GifWriter {
public:
	GifWriter() = default;
	~GifWriter() { Close(); }
	GifWriter(const GifWriter&) = delete;
	GifWriter& operator=(const GifWriter&) = delete;

	// EGifOpen on the stream; writes nothing. On failure Error holds giflib's
	// code (E_GIF_ERR_NOT_ENOUGH_MEM when it gave none). Either way the
	// thread's pending code is cleared, as for any open.
	bool Open(BPositionIO* stream);

	GifFileType* Handle() const { return fGif; }

	// True when a write failed, whatever giflib made of it.
	bool Failed() const { return fContext.writeFailed; }

	// Records the failure of the last operation on the handle (giflib's code,
	// or the write error when giflib named none) unless an earlier failure
	// is already recorded.
	void NoteFailure();

	// Writes the trailer byte and frees the handle. False when the close
	// failed, the write of its trailer included; its code is recorded unless
	// an earlier failure is. True for a handle that is not open.
	bool Close();

	// The recorded giflib code, 0 when nothing failed.
	int Error() const { return fError; }

	// The "lossy" level of the images started after it: 0 (the default)
	// codes every pixel as given; 1 ... 200 lets the lossy coder
	// (GifLossyEncoder.h) change pixels within that level's error, and
	// PutLine leaves each row as a decoder shows it.
	void SetLossy(int32 lossy) { fLossyLevel = lossy; }

	// Starts the pixels of the image whose descriptor EGifPutImageDesc has
	// just written: they are coded by our own encoder (GifLzwEncoder.h),
	// which writes what EGifPutLine would, through the handle's output
	// (with another clear policy than giflib's, what a decoder reads the
	// same). transparentIndex is the index its graphic control block names,
	// -1 for none (the lossy coder keeps it apart from the colours); the
	// lossy coder clears its table when full, whatever the policy.
	void StartImageData(int transparentIndex = -1,
		GifLzwEncoder::ClearPolicy policy = GifLzwEncoder::ClearPolicy::kWhenFull);

	// In place of EGifPutLine: codes the next width pixels of the image,
	// masking them in place as giflib does. False when a write failed or the
	// row is more than the image has left; giflib's code for it is then on
	// the handle (its Error), as EGifPutLine leaves it.
	bool PutLine(uint8* row, uint32 width);

private:
	// What the handle's UserData points at.
	struct Context : GifStreamContext {
		bool writeFailed = false;  // a write was refused or cut short
		bool holding = false;  // writes are dropped until the close
	};

	static int WriteNoted(GifFileType* gif, const GifByteType* buffer, int length);
	static int WriteCoded(void* writer, const uint8* buffer, int length);
	void Record(int code);

	Context fContext;
	GifFileType* fGif = nullptr;
	int fError = 0;
	GifLzwEncoder fEncoder;
	bool fOwnEncoder = true;  // for the image started last
	int32 fLossyLevel = 0;
	bool fLossyImage = false;  // the image started last is coded lossy
	GifLossyEncoder fLossy;
};

#endif
