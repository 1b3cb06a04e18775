/*
 * Runs a thread that takes messages from a queue and hands each to its handler. PostMessage and
 * Sync add entries under fQueueLock, while fLock guards the handler list and is held during
 * delivery. Stopping the thread drops what is still queued.
 */
#include "Looper.h"

#include <algorithm>

BLooper::BLooper(const char* name) :
	BHandler(name)
{
	// A looper is its own handler, which lets PostMessage accept it as a target.
	fLooper = this;
}

BLooper::~BLooper()
{
	// The thread must end first, since it may be using the handlers detached below.
	_StopThread();
	for (BHandler* handler : fHandlers)
		handler->fLooper = nullptr;
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this)
		return;
	std::lock_guard<std::recursive_mutex> lock(fLock);
	if (HasHandler(handler))
		return;
	fHandlers.push_back(handler);
	handler->fLooper = this;
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (found == fHandlers.end())
		return false;
	fHandlers.erase(found);
	handler->fLooper = nullptr;
	return true;
}

bool BLooper::HasHandler(const BHandler* handler) const
{
	// Takes no lock itself; AddHandler and _Loop call it with fLock held.
	return std::find(fHandlers.begin(), fHandlers.end(), handler) != fHandlers.end();
}

status_t BLooper::PostMessage(const BMessage* message, BHandler* handler)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (handler == nullptr)
		handler = this;
	if (handler->Looper() != this)
		return B_BAD_VALUE;
	try {
		Entry entry{std::make_unique<BMessage>(*message), handler, nullptr};
		std::lock_guard<std::mutex> lock(fQueueLock);
		fQueue.push_back(std::move(entry));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	fQueueChanged.notify_all();
	return B_OK;
}

void BLooper::Run()
{
	if (fThread.joinable())
		return;
	fQuitting = false;
	fThread = std::thread([this] { _Loop(); });
}

void BLooper::Quit()
{
	// Deletes the looper, so it must come from new and not be touched after this call.
	_StopThread();
	delete this;
}

bool BLooper::Lock()
{
	fLock.lock();
	return true;
}

void BLooper::Unlock()
{
	fLock.unlock();
}

// Waits until everything queued earlier has been handled, by queueing a marker that points to a
// local flag. Call it from another thread and without holding fLock, or the loop cannot reach the
// marker. Quitting ends the wait with B_CANCELED.
status_t BLooper::Sync()
{
	if (!fThread.joinable())
		return B_NO_INIT;
	bool done = false;
	std::unique_lock<std::mutex> lock(fQueueLock);
	fQueue.push_back(Entry{nullptr, nullptr, &done});
	fQueueChanged.notify_all();
	fQueueChanged.wait(lock, [&] { return done || fQuitting; });
	return done ? B_OK : B_CANCELED;
}

void BLooper::_StopThread()
{
	if (!fThread.joinable())
		return;
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		fQuitting = true;
	}
	fQueueChanged.notify_all();
	// Joined without fQueueLock, which the loop needs to see fQuitting and return.
	fThread.join();
	std::lock_guard<std::mutex> lock(fQueueLock);
	fQueue.clear();
}

void BLooper::_Loop()
{
	for (;;) {
		Entry entry;
		{
			std::unique_lock<std::mutex> lock(fQueueLock);
			fQueueChanged.wait(lock, [this] { return fQuitting || !fQueue.empty(); });
			if (fQuitting)
				return;
			entry = std::move(fQueue.front());
			fQueue.pop_front();
		}
		if (entry.done != nullptr) {
			std::lock_guard<std::mutex> lock(fQueueLock);
			*entry.done = true;
			fQueueChanged.notify_all();
			continue;
		}
		std::lock_guard<std::recursive_mutex> lock(fLock);
		// The handler may have been removed since the message was posted. Its pointer is looked up
		// before it is used, and the message is dropped if it is gone.
		if (entry.target == this || HasHandler(entry.target)) {
			// A handler that runs out of memory loses that one message; the
			// looper goes on.
			try {
				entry.target->MessageReceived(entry.message.get());
			} catch (const std::bad_alloc&) {
			}
		}
	}
}
