#include "SandboxSession.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "TranslatorExtensions.h"

namespace {

constexpr size_t kCopyChunk = 1 << 20;

void SayProblem(BMessage* extension, const std::string& words)
{
	if (extension == nullptr)
		return;
	extension->RemoveName(B_TRANSLATOR_EXT_PROBLEM);
	extension->AddString(B_TRANSLATOR_EXT_PROBLEM, words.c_str());
}

}  // namespace

SandboxSession::SandboxSession(SandboxPool* pool, std::vector<std::string> paths) :
	fPool(pool),
	fPaths(std::move(paths))
{
}

SandboxSession::~SandboxSession()
{
	fPool->Give(std::move(fWorker));
}

status_t SandboxSession::Ready(BMessage* extension)
{
	if (fWorker != nullptr)
		return B_OK;
	// A call whose worker is stopped again and again (an add-on that dies
	// on every file) gives up after one fresh start per add-on, and two.
	if (fStarts > int(fPaths.size()) + 2) {
		SayProblem(extension, "the add-on was stopped: its workers kept stopping");
		return B_ADDON_STOPPED;
	}
	fStarts++;
	std::string error;
	fWorker = fPool->Take(fPaths, &error);
	if (fWorker == nullptr) {
		SayProblem(extension, error);
		return B_NOT_ALLOWED;
	}
	fHeld[0] = Held{};
	fHeld[1] = Held{};
	return B_OK;
}

status_t SandboxSession::Stage(BPositionIO* source, uint32* slot, BMessage* extension)
{
	if (fLost.count(source) != 0) {
		SayProblem(extension, "the add-on was stopped: the bitmap it made was lost with it");
		return B_ADDON_STOPPED;
	}
	if (status_t status = Ready(extension); status != B_OK)
		return status;
	off_t offset = source->Position();
	for (uint32 i = 0; i < 2; i++) {
		if (fHeld[i].stream == source && (fHeld[i].kept || fHeld[i].offset == offset)) {
			*slot = i;
			return B_OK;
		}
	}
	// Into the slot that holds no kept bitmap.
	*slot = fHeld[0].kept ? 1 : 0;
	int fd = fWorker->SlotDescriptor(*slot);
	fHeld[*slot] = Held{};
	if (ftruncate(fd, 0) != 0)
		return B_NO_MEMORY;
	std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyChunk]);
	if (buffer == nullptr)
		return B_NO_MEMORY;
	off_t at = 0;
	for (;;) {
		ssize_t got = source->Read(buffer.get(), kCopyChunk);
		if (got < 0)
			return status_t(got);
		if (got == 0)
			break;
		for (ssize_t done = 0; done < got;) {
			ssize_t put = pwrite(fd, buffer.get() + done, size_t(got - done), at);
			if (put <= 0)
				return B_NO_MEMORY;
			done += put;
			at += put;
		}
	}
	source->Seek(offset, SEEK_SET);
	fHeld[*slot] = Held{source, offset, false};
	return B_OK;
}

status_t SandboxSession::CopyOut(uint32 slot, BPositionIO* destination)
{
	int fd = fWorker->SlotDescriptor(slot);
	struct stat info;
	if (fstat(fd, &info) != 0)
		return B_IO_ERROR;
	std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyChunk]);
	if (buffer == nullptr)
		return B_NO_MEMORY;
	for (off_t at = 0; at < info.st_size;) {
		size_t want = size_t(std::min<off_t>(info.st_size - at, off_t(kCopyChunk)));
		ssize_t got = pread(fd, buffer.get(), want, at);
		if (got <= 0)
			return B_IO_ERROR;
		ssize_t put = destination->Write(buffer.get(), size_t(got));
		if (put < 0)
			return status_t(put);
		if (put != got)
			return B_IO_ERROR;
		at += got;
	}
	return B_OK;
}

status_t SandboxSession::Ran(status_t status, const std::string& reason, BMessage* extension)
{
	if (status != B_ADDON_STOPPED)
		return status;
	for (const Held& held : fHeld) {
		if (held.kept)
			fLost.insert(held.stream);
	}
	fWorker.reset();
	SayProblem(extension, "the add-on was stopped: " + reason);
	return status;
}

status_t SandboxSession::Identify(size_t index, BPositionIO* source, const translation_format* hint,
	BMessage* extension, translator_info* info, uint32 outType)
{
	uint32 slot = 0;
	if (status_t status = Stage(source, &slot, extension); status != B_OK)
		return status;
	sandbox::Request request;
	request.op = sandbox::Op::kIdentify;
	request.addOn = uint32(index);
	request.sourceSlot = slot;
	request.destinationSlot = slot ^ 1;
	request.outType = outType;
	if (hint != nullptr) {
		request.hasHint = 1;
		request.hint = *hint;
	}
	sandbox::Reply reply;
	std::string reason;
	status_t status = Ran(fWorker->Call(request, extension, &reply, &reason), reason, extension);
	if (status == B_OK)
		*info = reply.info;
	return status;
}

status_t SandboxSession::Translate(size_t index, BPositionIO* source, const translator_info* info,
	BMessage* extension, uint32 outType, BPositionIO* destination, bool keep)
{
	uint32 slot = 0;
	if (status_t status = Stage(source, &slot, extension); status != B_OK)
		return status;
	uint32 into = slot ^ 1;
	fHeld[into] = Held{};
	sandbox::Request request;
	request.op = sandbox::Op::kTranslate;
	request.addOn = uint32(index);
	request.sourceSlot = slot;
	request.destinationSlot = into;
	request.outType = outType;
	request.info = *info;
	sandbox::Reply reply;
	std::string reason;
	status_t status = Ran(fWorker->Call(request, extension, &reply, &reason), reason, extension);
	if (status == B_ADDON_STOPPED)
		return status;
	if (keep) {
		fHeld[into] = Held{destination, 0, true};
		return status;
	}
	// What the add-on wrote reaches the destination as it would have in
	// this process, a failed call's part too, for the caller to discard.
	status_t copied = CopyOut(into, destination);
	return status != B_OK ? status : copied;
}

status_t SandboxSession::GetConfigMessage(size_t index, BMessage* extension)
{
	if (status_t status = Ready(extension); status != B_OK)
		return status;
	sandbox::Request request;
	request.op = sandbox::Op::kGetConfigMessage;
	request.addOn = uint32(index);
	sandbox::Reply reply;
	std::string reason;
	return Ran(fWorker->Call(request, extension, &reply, &reason), reason, extension);
}
