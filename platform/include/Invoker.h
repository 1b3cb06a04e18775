// BInvoker: a message and the target it is sent to.
#ifndef _INVOKER_H
#define _INVOKER_H

#include <memory>

#include "Message.h"

class BHandler;
class BLooper;

class BInvoker {
public:
	// Takes ownership of message (may be null).
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
	BInvoker();
	virtual ~BInvoker();
	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	// Replaces (and deletes) the message; takes ownership of the new one.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage.get(); }
	uint32 Command() const { return fMessage != nullptr ? fMessage->what : 0; }

	// The target is a handler, delivered to through its looper at the time of
	// Invoke (or through looper when one is given).
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
	BHandler* Target(BLooper** looper = nullptr) const;

	// Posts a copy of message (null: the invoker's own message) to the
	// target's looper. B_BAD_VALUE without a message, B_NO_INIT when the
	// target is in no looper.
	virtual status_t Invoke(BMessage* message = nullptr);

private:
	std::unique_ptr<BMessage> fMessage;
	BHandler* fTarget = nullptr;
	BLooper* fLooper = nullptr;
};

#endif
