/*
 * Keeps a message and a target, and posts the message through the target's looper. The invoker
 * owns its message, and PostMessage queues a copy, so it can be sent repeatedly.
 */
#include "Invoker.h"

#include "Looper.h"

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper) :
	fMessage(message),
	fTarget(const_cast<BHandler*>(handler)),
	fLooper(const_cast<BLooper*>(looper))
{
}

BInvoker::BInvoker() = default;

BInvoker::~BInvoker() = default;

status_t BInvoker::SetMessage(BMessage* message)
{
	fMessage.reset(message);
	return B_OK;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	fTarget = const_cast<BHandler*>(handler);
	fLooper = const_cast<BLooper*>(looper);
	return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	// A looper given explicitly wins; otherwise the handler is asked at each call, so one attached
	// after SetTarget is still found.
	if (looper != nullptr)
		*looper = fLooper != nullptr ? fLooper : (fTarget != nullptr ? fTarget->Looper() : nullptr);
	return fTarget;
}

status_t BInvoker::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = fMessage.get();
	if (message == nullptr)
		return B_BAD_VALUE;
	BLooper* looper = nullptr;
	BHandler* target = Target(&looper);
	if (looper == nullptr)
		return B_NO_INIT;
	return looper->PostMessage(message, target != nullptr ? target : looper);
}
