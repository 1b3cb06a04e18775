// One roster call run in a sandbox worker: the worker it took from the pool,
// and which of the caller's streams the worker's slots hold, so that a
// source goes in once for all the add-ons that identify it (a file by its
// descriptor, a stream copied as far as they read it), and the bitmap
// between a reader and a writer never leaves the worker.
#ifndef SANDBOX_SESSION_H
#define SANDBOX_SESSION_H

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SandboxPool.h"

class SandboxSession {
public:
	// paths: the roster's add-ons, in the order of their ids.
	SandboxSession(SandboxPool* pool, std::vector<std::string> paths);
	// Gives the worker back to the pool when it can serve again.
	~SandboxSession();
	SandboxSession(const SandboxSession&) = delete;
	SandboxSession& operator=(const SandboxSession&) = delete;

	// The add-on calls, as AddOn's, of the add-on at index. Each takes the
	// source from its current position to its end.
	status_t Identify(size_t index, BPositionIO* source, const translation_format* hint,
		BMessage* extension, translator_info* info, uint32 outType);
	// Identify by every add-on in one call: each one's status, info and (with
	// answers not null) its own copy of extension as it left it. When the
	// worker is stopped on the way, each add-on is asked alone, so that the
	// one that stops it answers B_ADDON_STOPPED and the others as they would.
	void IdentifyAll(BPositionIO* source, const translation_format* hint, const BMessage* extension,
		uint32 outType, std::vector<status_t>* statuses, std::vector<translator_info>* infos,
		std::vector<BMessage>* answers);
	// With keep, what the add-on wrote stays in the worker as destination's
	// content, for a later call whose source is destination; else it is
	// copied to destination. With keep and thenType not 0, the worker
	// answers in the same call the question the caller asks next of what
	// was written, IdentifyAll of destination from its start for thenType
	// with extension as the call left it and no hint, given ahead.
	status_t Translate(size_t index, BPositionIO* source, const translator_info* info,
		BMessage* extension, uint32 outType, BPositionIO* destination, bool keep,
		uint32 thenType = 0);
	status_t GetConfigMessage(size_t index, BMessage* extension);

private:
	// A slot's content: the caller's stream from offset, or (kept) what an
	// add-on wrote for that stream.
	struct Held {
		const BPositionIO* stream = nullptr;
		off_t offset = 0;
		bool kept = false;
		// A stream copied in as the add-ons read it: read from reader at
		// offset + filled on.
		BPositionIO* reader = nullptr;
		off_t filled = 0;
		bool ended = true;
		status_t readStatus = B_OK;
	};

	// Answers of IdentifyAll given ahead (see there), for the question
	// they answer.
	struct Ahead {
		bool valid = false;
		const BPositionIO* stream = nullptr;
		off_t position = 0;
		uint32 outType = 0;
		bool hasHint = false;
		translation_format hint{};
		bool forEach = false;
		std::string settings;  // flattened; empty without any
		std::vector<status_t> statuses;
		std::vector<translator_info> infos;
		std::vector<BMessage> answers;

		bool Asks(const Ahead& other) const
		{
			return stream == other.stream && position == other.position && outType == other.outType
				&& hasHint == other.hasHint
				&& (!hasHint || memcmp(&hint, &other.hint, sizeof(hint)) == 0)
				&& forEach == other.forEach && settings == other.settings;
		}
	};

	// Each add-on's answer of an IdentifyAll reply, from item first on;
	// false when they do not add up.
	static bool TakeAnswers(const BMessage& batch, size_t first, std::vector<status_t>* statuses,
		std::vector<translator_info>* infos, std::vector<BMessage>* answers);
	status_t Ready(BMessage* extension);
	// Puts source in a slot: a regular file by its descriptor (slot 2),
	// anything else copied into a memory slot. *offset is where the source
	// starts there.
	status_t Stage(BPositionIO* source, uint32* slot, off_t* offset, BMessage* extension);
	// The memory slot a call on source slot writes into: not one holding a
	// kept bitmap.
	uint32 Into(uint32 slot) const;
	status_t CopyOut(uint32 slot, BPositionIO* destination);
	// The source file's descriptor for the next call to send along, once.
	int Handed();
	// What request says of its source slot's content.
	void DescribeSource(sandbox::Request* request) const;
	// Fills the growing source of slot up to need bytes, as far as the
	// stream goes; more then says how far.
	void Fill(uint32 slot, int64 need, sandbox::Request* more);
	SandboxWorker::SourceFiller Filler(uint32 slot);
	// The answers a Translate into a kept slot gave ahead for type (see
	// Translate), taken out of extension, for the question they answer.
	void TakeAhead(const BPositionIO* written, BMessage* extension, uint32 type);
	// The call ran: a stopped worker is dropped, its words put in extension.
	status_t Ran(status_t status, const std::string& reason, BMessage* extension);

	SandboxPool* fPool;
	std::vector<std::string> fPaths;
	std::unique_ptr<SandboxWorker> fWorker;
	Held fHeld[3];
	// Streams whose kept content died with a worker.
	std::set<const BPositionIO*> fLost;
	Ahead fAhead;
	int fStarts = 0;
	int fHanded = -1;  // the caller's, not to close
};

#endif
