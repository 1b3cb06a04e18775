// Outputs that are whole but not yet renamed into place, made durable
// together: a thread takes them in batches (up to kBatch, or what came in
// kWait), flushes each batch's file systems to their devices with one
// syncfs each, then renames every output of the batch. One flush for many
// files instead of one per file; a power loss or kill -9 before the rename
// leaves only temporaries, which a later run removes. Without the flush
// there is no thread: each output is renamed at once by the threads that
// add them, one thread at a time per directory.
#ifndef COMMIT_QUEUE_H
#define COMMIT_QUEUE_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "FileTranslation.h"

class CommitQueue {
public:
	// Called once the output is renamed (B_OK) or could not be (the status
	// and message): on the queue's thread, or without the flush on one of
	// the threads adding outputs to that directory.
	using Done = std::function<void(status_t status, const std::string& message)>;

	// durable false: no flush and no thread, each rename done by Add. At
	// most about waitingLimit outputs (each holding an open file) wait for
	// their renames: past that Add waits its turn.
	CommitQueue(bool durable, size_t waitingLimit);
	// Commits what is still waiting.
	~CommitQueue();
	CommitQueue(const CommitQueue&) = delete;
	CommitQueue& operator=(const CommitQueue&) = delete;

	// translation has been written; directory is its output's.
	void Add(std::unique_ptr<FileTranslation> translation, const std::string& directory, Done done);
	// Returns once everything added so far is committed.
	void Drain();
	// Nothing more is renamed: what waits is discarded (its temporary
	// removed, done never called). Returns once no rename is under way.
	void Discard();

private:
	struct Pending {
		std::unique_ptr<FileTranslation> translation;
		std::string directory;
		Done done;
	};

	// Without the flush: the outputs waiting for one directory.
	struct Line {
		std::mutex renaming;  // held by the thread renaming into it
		std::mutex lock;  // guards waiting
		std::vector<Pending> waiting;
	};

	void _Run();
	void _Commit(std::vector<Pending>& batch);
	Line& _LineOf(const std::string& directory);
	size_t _BatchSize() const;

	const bool fDurable;
	const size_t fWaitingLimit;
	const size_t fLineLimit;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<Pending> fPending;
	size_t fAdded = 0;
	size_t fFinished = 0;
	bool fStopping = false;
	bool fDiscarded = false;
	// Held while outputs are renamed (shared by the adding threads
	// without the flush); Discard takes it alone.
	std::shared_mutex fRenaming;
	std::atomic<size_t> fWaiting{0};  // outputs in all lines
	std::mutex fLinesLock;
	std::unordered_map<std::string, std::unique_ptr<Line>> fLines;
	std::thread fThread;
};

#endif
