// BHandler: an object that messages are delivered to, on the thread of the
// looper it belongs to.
#ifndef _HANDLER_H
#define _HANDLER_H

#include "Message.h"
#include "SupportDefs.h"

class BLooper;

class BHandler {
public:
	explicit BHandler(const char* name = nullptr);
	virtual ~BHandler();
	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	// Called on the looper's thread for each message posted to this handler.
	// The base ignores the message.
	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return fLooper; }
	// The name given at construction; "" when none (never null).
	const char* Name() const;

private:
	friend class BLooper;

	char* fName = nullptr;
	BLooper* fLooper = nullptr;
};

#endif
