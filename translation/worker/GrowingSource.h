// A source in one of the worker's memory slots, read with pread. When the
// roster fills the slot from a stream only as far as the add-ons ask (a
// pipe, standard input), a read past what it holds asks the roster for more
// and waits, so the stream is read no further than it is in the roster's
// own process.
#ifndef GROWING_SOURCE_H
#define GROWING_SOURCE_H

#include <memory>

#include "DataIO.h"

// What the slot holds of its stream, as the roster last said.
struct GrowingState {
	bool grows = false;
	bool ended = true;
	off_t filled = 0;
	status_t readStatus = B_OK;  // the stream's error at its end, if any
};

// Asks the roster to fill the slot up to need bytes; updates the state.
// False when the roster did not answer as it should.
typedef bool (*AskForMore)(off_t need, GrowingState* state);

class GrowingSource : public BPositionIO {
public:
	// A slot that is no stream holds what it holds (its size).
	GrowingSource(int fd, GrowingState* state, AskForMore ask);

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t GetSize(off_t* size) const override;

private:
	// Asks until the slot holds end bytes or the stream ended.
	status_t Reach(off_t end) const;
	// Reads size bytes at position from the slot (fewer at its end).
	ssize_t Fill(char* out, size_t size, off_t position) const;

	int fFd;
	GrowingState* fState;
	AskForMore fAsk;
	off_t fPosition = 0;
	// Read-ahead of the slot: fBufferLength bytes from fBufferStart.
	std::unique_ptr<char[]> fBuffer;
	off_t fBufferStart = 0;
	size_t fBufferLength = 0;
};

#endif
