// BLooper: a message queue and the thread that empties it, delivering each
// message to its target handler's MessageReceived.
//
// Life: constructed idle; Run() starts the thread; PostMessage() queues a
// copy of a message for a handler of this looper (or the looper itself);
// the thread takes the looper's lock around each delivery, so other threads
// that Lock() the looper see its handlers between deliveries; Quit() stops
// the thread after the message being delivered and deletes the looper.
// Messages for handlers that left the looper before delivery are dropped.
#ifndef _LOOPER_H
#define _LOOPER_H

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Handler.h"

class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = nullptr);
	~BLooper() override;

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	bool HasHandler(const BHandler* handler) const;

	// Queues a copy of message for handler (null: the looper itself).
	// B_BAD_VALUE when the handler does not belong to this looper.
	status_t PostMessage(const BMessage* message, BHandler* handler = nullptr);

	// Starts the thread; a second call does nothing.
	virtual void Run();
	// Stops the thread and deletes the looper. Must not be called with the
	// lock held by this thread, nor from the looper's own thread.
	virtual void Quit();

	bool Lock();
	void Unlock();
	bool IsRunning() const { return fThread.joinable(); }

	// Waits until every message posted before the call has been delivered.
	// Must not be called with the lock held. B_NO_INIT when not running.
	status_t Sync();

protected:
	// Ends the thread after the current delivery and waits for it.
	void _StopThread();

private:
	struct Entry {
		std::unique_ptr<BMessage> message;  // null for a sync mark
		BHandler* target = nullptr;
		bool* done = nullptr;  // set for a sync mark
	};

	void _Loop();

	std::recursive_mutex fLock;
	std::mutex fQueueLock;
	std::condition_variable fQueueChanged;
	std::deque<Entry> fQueue;
	bool fQuitting = false;
	std::vector<BHandler*> fHandlers;
	std::thread fThread;
};

#endif
