#include "CommitQueue.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "StatusName.h"

namespace {

const size_t kBatch = 256;
// Outputs that may wait for one directory's renames, their files open.
const size_t kLineLimit = 64;
const auto kWait = std::chrono::milliseconds(20);

}  // namespace

CommitQueue::CommitQueue(bool durable, size_t waitingLimit) :
	fDurable(durable),
	fWaitingLimit(waitingLimit > 0 ? waitingLimit : 1),
	fLineLimit(std::min(kLineLimit, fWaitingLimit))
{
	if (fDurable)
		fThread = std::thread([this] { _Run(); });
}

CommitQueue::~CommitQueue()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fStopping = true;
	}
	fChanged.notify_all();
	if (fThread.joinable())
		fThread.join();
}

void CommitQueue::Add(std::unique_ptr<FileTranslation> translation, const std::string& directory,
	Done done)
{
	if (!fDurable) {
		std::shared_lock<std::shared_mutex> renaming(fRenaming);
		{
			std::lock_guard<std::mutex> lock(fLock);
			if (fDiscarded)
				return;
			fAdded++;
		}
		Line& line = _LineOf(directory);
		bool full;
		{
			std::lock_guard<std::mutex> lock(line.lock);
			line.waiting.push_back({std::move(translation), directory, std::move(done)});
			size_t all = ++fWaiting;
			full = line.waiting.size() >= fLineLimit || all >= fWaitingLimit;
		}
		// One thread at a time renames into a directory (the file system
		// would make the others wait anyway, and spin while they wait):
		// whoever finds the directory free renames what waits there, its
		// own output and those others left, and looks once more after
		// letting go so that nothing is left behind. Each waiting output
		// holds a descriptor: past the limits the adding thread
		// waits its turn to rename instead of going on.
		for (;;) {
			{
				std::unique_lock<std::mutex> mine(line.renaming, std::defer_lock);
				if (full)
					mine.lock();
				else if (!mine.try_lock())
					return;
				full = false;
				std::vector<Pending> batch;
				{
					std::lock_guard<std::mutex> lock(line.lock);
					batch.swap(line.waiting);
				}
				_Commit(batch);
				fWaiting -= batch.size();
				{
					std::lock_guard<std::mutex> lock(fLock);
					fFinished += batch.size();
				}
				fChanged.notify_all();
			}
			std::lock_guard<std::mutex> lock(line.lock);
			if (line.waiting.empty())
				return;
		}
	}
	bool wake;
	{
		std::unique_lock<std::mutex> lock(fLock);
		// A full queue is waited out: each output in it, and in the batch
		// being flushed, holds a file.
		fChanged.wait(lock, [&] { return fAdded - fFinished < fWaitingLimit || fDiscarded; });
		if (fDiscarded)
			return;
		fPending.push_back({std::move(translation), directory, std::move(done)});
		fAdded++;
		// The thread waits for the first of a batch, then for a full one or
		// the end of kWait: only those need it woken.
		wake = fPending.size() == 1 || fPending.size() >= _BatchSize();
	}
	if (wake)
		fChanged.notify_all();
}

size_t CommitQueue::_BatchSize() const
{
	// Half of what may wait, so that the next batch gathers while one is
	// flushed.
	return std::max<size_t>(1, std::min(kBatch, fWaitingLimit / 2));
}

CommitQueue::Line& CommitQueue::_LineOf(const std::string& directory)
{
	std::lock_guard<std::mutex> lock(fLinesLock);
	std::unique_ptr<Line>& line = fLines[directory];
	if (!line)
		line = std::make_unique<Line>();
	return *line;
}

void CommitQueue::Drain()
{
	std::unique_lock<std::mutex> lock(fLock);
	size_t target = fAdded;
	fChanged.notify_all();
	fChanged.wait(lock, [&] { return fFinished >= target || fDiscarded; });
}

void CommitQueue::Discard()
{
	std::vector<Pending> dropped;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fDiscarded = true;
		dropped.swap(fPending);
	}
	fChanged.notify_all();
	// A batch being renamed finishes first; none starts after.
	std::unique_lock<std::shared_mutex> renaming(fRenaming);
	dropped.clear();
}

void CommitQueue::_Run()
{
	std::unique_lock<std::mutex> lock(fLock);
	for (;;) {
		if (fPending.empty()) {
			if (fStopping || fDiscarded)
				return;
			fChanged.wait(lock);
			continue;
		}
		// Let a batch gather, unless one is full or the end has come.
		const size_t batchSize = _BatchSize();
		if (fPending.size() < batchSize && !fStopping)
			fChanged.wait_for(lock, kWait,
				[&] { return fPending.size() >= batchSize || fStopping; });
		std::vector<Pending> batch;
		batch.swap(fPending);
		fChanged.notify_all();  // room for the adders waiting
		// The renaming lock is never taken under fLock (_Commit takes fLock
		// under it); a Discard that comes in between is seen by _Commit,
		// which then renames nothing.
		lock.unlock();
		{
			std::unique_lock<std::shared_mutex> renaming(fRenaming);
			_Commit(batch);
		}
		lock.lock();
		fFinished += batch.size();
		fChanged.notify_all();
	}
}

void CommitQueue::_Commit(std::vector<Pending>& batch)
{
	status_t flushed = B_OK;
	if (fDurable) {
		// One flush for each file system the batch writes to.
		std::set<dev_t> devices;
		for (const Pending& pending : batch) {
			struct stat info;
			if (stat(pending.directory.c_str(), &info) != 0 || !devices.insert(info.st_dev).second)
				continue;
			int fd = open(pending.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
			if (fd < 0 || syncfs(fd) != 0)
				flushed = StatusFromErrno(errno);
			if (fd >= 0)
				close(fd);
		}
	}
	for (Pending& pending : batch) {
		{
			std::lock_guard<std::mutex> lock(fLock);
			if (fDiscarded)
				return;
		}
		if (flushed != B_OK) {
			pending.done(flushed,
				pending.directory
					+ ": cannot flush the outputs to the device: " + DescribeStatus(flushed));
			continue;
		}
		status_t status = pending.translation->Commit();
		pending.done(status, status == B_OK ? std::string() : pending.translation->Message());
		pending.translation.reset();
	}
}
