#include "WorkerService.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "CountedOutput.h"
#include "File.h"
#include "GrowingSource.h"
#include "Message.h"
#include "SandboxProtocol.h"
#include "TranslatorExtensions.h"
#include "WorkerFilter.h"

namespace {

using sandbox::Kind;
using sandbox::Reason;
using sandbox::Reply;
using sandbox::Request;

// The descriptors the roster sent along with a request, in order (the
// source file, the output file), -1 past them.
int gReceived[2] = {-1, -1};
int gReceivedCount = 0;

void CloseReceived()
{
	for (int& fd : gReceived) {
		if (fd >= 0)
			close(fd);
		fd = -1;
	}
	gReceivedCount = 0;
}

// What came over the socket and is not yet taken: gInbox[gInStart, gInEnd).
constexpr size_t kInboxSize = 64 << 10;
char gInbox[kInboxSize];
size_t gInStart = 0;
size_t gInEnd = 0;

// One receive of at most size bytes, keeping the descriptors that come
// with them (two at most; any other is closed).
ssize_t ReceiveSome(char* at, size_t size)
{
	struct iovec part = {at, size};
	alignas(struct cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))];
	struct msghdr message { };
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	ssize_t got = recvmsg(sandbox::kSocketDescriptor, &message, MSG_CMSG_CLOEXEC);
	if (got <= 0)
		return got;
	for (struct cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
		 header = CMSG_NXTHDR(&message, header)) {
		if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
			continue;
		size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
		for (size_t i = 0; i < count; i++) {
			int fd;
			memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(fd));
			if (gReceivedCount < 2)
				gReceived[gReceivedCount++] = fd;
			else
				close(fd);
		}
	}
	return got;
}

// Reads from the socket: a request and its settings usually come in one
// receive, taken from the inbox in two.
bool ReadAll(void* buffer, size_t size)
{
	char* at = static_cast<char*>(buffer);
	while (size > 0) {
		if (gInEnd > gInStart) {
			size_t take = std::min(size, gInEnd - gInStart);
			memcpy(at, gInbox + gInStart, take);
			gInStart += take;
			at += take;
			size -= take;
			continue;
		}
		gInStart = gInEnd = 0;
		bool direct = size >= kInboxSize;
		ssize_t got = ReceiveSome(direct ? at : gInbox, direct ? size : kInboxSize);
		if (got <= 0)
			return false;
		if (direct) {
			at += got;
			size -= size_t(got);
		} else {
			gInEnd = size_t(got);
		}
	}
	return true;
}

bool WriteAll(const void* buffer, size_t size)
{
	const char* at = static_cast<const char*>(buffer);
	while (size > 0) {
		ssize_t put = write(sandbox::kSocketDescriptor, at, size);
		if (put <= 0)
			return false;
		at += put;
		size -= size_t(put);
	}
	return true;
}

bool Send(Reply reply, const BMessage* extension)
{
	std::string flat;
	if (extension != nullptr) {
		extension->Flatten(&flat);
		reply.hasExtension = 1;
		reply.extensionSize = uint32(flat.size());
	}
	// The header and the settings in one write.
	flat.insert(0, reinterpret_cast<const char*>(&reply), sizeof(reply));
	return WriteAll(flat.data(), flat.size());
}

[[noreturn]] void Stop(Reason reason)
{
	Reply reply;
	reply.kind = Kind::kStopped;
	reply.reason = reason;
	Send(reply, nullptr);
	_exit(125);
}

// What each memory slot holds of its source, as the last request said.
GrowingState gGrowing[2];

// Asks the roster to fill a growing source and waits for its kMore.
bool AskForMoreSource(off_t need, GrowingState* state)
{
	Reply ask;
	ask.kind = Kind::kNeed;
	ask.need = need;
	Request more;
	if (!Send(ask, nullptr) || !ReadAll(&more, sizeof(more)) || more.magic != sandbox::kMagic
		|| more.op != sandbox::Op::kMore || more.hasExtension != 0
		|| more.sourceFilled < state->filled)
		return false;
	state->filled = more.sourceFilled;
	state->ended = more.sourceEnded != 0;
	state->readStatus = more.readStatus;
	return true;
}

// A source slot as the add-on's stream, at offset. The source file (slot
// 2) is read-only and shared with the roster, whose reads go by pread: its
// offset is left alone. A memory slot may grow as it is read.
class SourceSlot {
public:
	SourceSlot(const Request& request)
	{
		uint32 index = request.sourceSlot;
		int fd = sandbox::kSlotDescriptors[index];
		if (index == sandbox::kFileSlot) {
			fFile.SetToDescriptor(fd, B_READ_ONLY);
			fStream = &fFile;
		} else {
			fGrowing = std::make_unique<GrowingSource>(fd, &gGrowing[index], AskForMoreSource);
			fStream = fGrowing.get();
		}
		fStream->Seek(request.sourceOffset, SEEK_SET);
	}
	BPositionIO* Stream() { return fStream; }

private:
	BFile fFile;
	std::unique_ptr<GrowingSource> fGrowing;
	BPositionIO* fStream = nullptr;
};

// A memory slot, emptied, as the add-on's destination; or the roster's
// output file (slot 3, empty when sent), written from its start, counted,
// and closed after the call.
class DestinationSlot {
public:
	DestinationSlot(uint32 index, int32 outputMode) :
		fCounted(&fFile)
	{
		if (index == sandbox::kOutputSlot) {
			fOutput = true;
			fFile.SetToDescriptor(sandbox::kOutputDescriptor,
				outputMode == B_WRITE_ONLY ? B_WRITE_ONLY : B_READ_WRITE);
			fFile.Seek(0, SEEK_SET);
			return;
		}
		int fd = sandbox::kSlotDescriptors[index];
		ftruncate(fd, 0);
		lseek(fd, 0, SEEK_SET);
		fFile.SetToDescriptor(fd, B_READ_WRITE);
	}
	~DestinationSlot()
	{
		fFile.Unset();
		if (fOutput)
			close(sandbox::kOutputDescriptor);
	}
	DestinationSlot(const DestinationSlot&) = delete;
	DestinationSlot& operator=(const DestinationSlot&) = delete;

	BPositionIO* Stream() { return fOutput ? static_cast<BPositionIO*>(&fCounted) : &fFile; }
	status_t Sync() { return fFile.Sync(); }
	// What the roster's output stream learns of the call.
	void Tell(Reply* reply) const
	{
		if (!fOutput)
			return;
		reply->outputPosition = fFile.Position();
		reply->outputReach = fCounted.Reach();
		reply->outputError = fCounted.WriteError();
	}

private:
	BFile fFile;
	CountedOutput fCounted;
	bool fOutput = false;
};

// Moves a descriptor the roster sent onto the one it stands for.
bool Install(int received, int onto)
{
	if (received == onto)
		return true;
	int installed = dup3(received, onto, O_CLOEXEC);
	close(received);
	return installed >= 0;
}

// Every add-on's Identify of request's source for request.outType, then for
// request.alsoType when it is not 0 (each add-on's answers after the
// other's), each with its own copy of extension as kAnswer* fields.
BMessage IdentifyEach(const WorkerAddOns& addOns, const Request& request, const BMessage& extension)
{
	BMessage answers;
	std::string flat;
	// One stream for all, its read-ahead shared, each add-on from the
	// source's start.
	SourceSlot source(request);
	for (uint32 outType : {request.outType, request.alsoType}) {
		for (const auto& addOn : addOns) {
			source.Stream()->Seek(request.sourceOffset, SEEK_SET);
			BMessage own(extension);
			translator_info info{};
			status_t status
				= addOn->Identify(source.Stream(), request.hasHint != 0 ? &request.hint : nullptr,
					request.forEach != 0 ? &own : nullptr, &info, outType);
			flat.clear();
			if (request.forEach != 0)
				own.Flatten(&flat);
			answers.AddInt32(SANDBOX_ANSWER_STATUS, status);
			answers.AddData(SANDBOX_ANSWER_INFO, B_RAW_TYPE, &info, sizeof(info));
			answers.AddData(SANDBOX_ANSWER_SETTINGS, B_RAW_TYPE, flat.data(), ssize_t(flat.size()));
		}
		if (request.alsoType == 0)
			break;
	}
	return answers;
}

// After a Translate into a memory slot that returned B_OK, the roster's next
// question where the request names one (alsoType): every add-on's Identify
// of what it wrote, for that type, with the settings as the Translate left
// them, its answers in extension as SANDBOX_ANSWER_AHEAD. An add-on that
// stops the worker here fails that Translate, with why: asked apart, the
// bitmap would have died with the worker all the same (SandboxSession's
// lost streams), the file failing with "the bitmap it made was lost with
// it" instead.
void IdentifyWritten(const WorkerAddOns& addOns, const Request& request, BMessage* extension)
{
	Request ahead;
	ahead.op = sandbox::Op::kIdentifyAll;
	ahead.sourceSlot = request.destinationSlot;
	ahead.outType = request.alsoType;
	ahead.forEach = 1;
	GrowingState& state = gGrowing[request.destinationSlot];
	state = GrowingState{};
	BMessage answers = IdentifyEach(addOns, ahead, *extension);
	std::string flat;
	answers.Flatten(&flat);
	extension->AddData(SANDBOX_ANSWER_AHEAD, B_RAW_TYPE, flat.data(), ssize_t(flat.size()));
}

status_t Serve(const WorkerAddOns& addOns, const Request& request, BMessage* extension,
	Reply* reply)
{
	// A source file sent with the request becomes slot 2, an output file
	// slot 3.
	int next = 0;
	bool installed = true;
	bool output = false;
	for (uint32 bit : {sandbox::kHandedSource, sandbox::kHandedOutput}) {
		if ((request.handed & bit) == 0)
			continue;
		int onto = bit == sandbox::kHandedSource ? sandbox::kSlotDescriptors[sandbox::kFileSlot]
												 : sandbox::kOutputDescriptor;
		if (next >= gReceivedCount || !Install(gReceived[next], onto))
			installed = false;
		else
			output = output || bit == sandbox::kHandedOutput;
		if (next < gReceivedCount)
			gReceived[next] = -1;
		next++;
	}
	CloseReceived();
	// An output file that is not written by this call is not kept.
	bool writesOutput
		= request.op == sandbox::Op::kTranslate && request.destinationSlot == sandbox::kOutputSlot;
	if (output && (!installed || !writesOutput))
		close(sandbox::kOutputDescriptor);
	if (!installed)
		return B_NO_MORE_FDS;
	if (request.addOn >= addOns.size() || request.sourceSlot > sandbox::kFileSlot
		|| (request.destinationSlot > 1 && !(writesOutput && output)) || request.sourceOffset < 0
		|| request.sourceFilled < 0)
		return B_BAD_VALUE;
	if (request.sourceSlot != sandbox::kFileSlot) {
		GrowingState& state = gGrowing[request.sourceSlot];
		state.grows = request.sourceGrows != 0;
		state.ended = request.sourceEnded != 0;
		state.filled = request.sourceFilled;
		state.readStatus = request.readStatus;
	}
	if (request.op == sandbox::Op::kIdentifyAll) {
		if (extension == nullptr)
			return B_BAD_VALUE;
		*extension = IdentifyEach(addOns, request, *extension);
		return B_OK;
	}
	const AddOn& addOn = *addOns[request.addOn];
	switch (request.op) {
		case sandbox::Op::kIdentifyAll:
		case sandbox::Op::kMore: return B_BAD_VALUE;
		case sandbox::Op::kIdentify: {
			SourceSlot source(request);
			return addOn.Identify(source.Stream(), request.hasHint != 0 ? &request.hint : nullptr,
				extension, &reply->info, request.outType);
		}
		case sandbox::Op::kTranslate: {
			if (request.sourceSlot == request.destinationSlot)
				return B_BAD_VALUE;
			SourceSlot source(request);
			DestinationSlot destination(request.destinationSlot, request.outputMode);
			status_t status = addOn.Translate(source.Stream(), &request.info, extension,
				request.outType, destination.Stream());
			status_t synced = destination.Sync();
			destination.Tell(reply);
			if (status == B_OK && synced == B_OK && request.alsoType != 0 && extension != nullptr
				&& request.destinationSlot != sandbox::kOutputSlot)
				IdentifyWritten(addOns, request, extension);
			return status != B_OK ? status : synced;
		}
		case sandbox::Op::kGetConfigMessage:
			if (extension == nullptr)
				return B_BAD_VALUE;
			return addOn.GetConfigMessage(extension);
	}
	return B_BAD_VALUE;
}

}  // namespace

void PrepareWorkerMemory()
{
	mallopt(M_ARENA_MAX, 2);
}

bool LoadLateLibraries()
{
	// Libraries an add-on opens on first use rather than at load, which the
	// filter would then refuse: loaded here first (when installed), a later
	// dlopen of the same name finds them without a system call. Wicket's
	// Best palette (libimagequant, with its OpenMP runtime), and the format
	// libraries of the PNG, JPEG and WebP add-ons (their *LibraryEntries.cpp).
	constexpr const char* kLateLibraries[] = {"libimagequant.so.0", "libpng16.so.16", "libz.so.1",
		"libjpeg.so.62", "libwebp.so.7", "libwebpdemux.so.2", "libwebpmux.so.3"};
	bool all = true;
	for (const char* library : kLateLibraries) {
		if (dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) == nullptr)
			all = false;
	}
	return all;
}

int ServeWorker(const WorkerAddOns& addOns, const WorkerStart& start)
{
	Reply ready;
	ready.kind = Kind::kReady;
	ready.status = start.loaded;
	std::string error = start.loadError;
	// What an add-on reads on first use, its settings file (Wicket's saved
	// palette and dithering), it reads now, while it still may: asked to
	// describe its settings, it reads them as a translation would. The
	// roster passes HOME and XDG_CONFIG_HOME for this alone; the
	// environment is emptied after.
	for (const auto& addOn : addOns) {
		BMessage describe;
		describe.AddBool(B_TRANSLATOR_EXT_DESCRIBE, true);
		describe.AddBool(B_TRANSLATOR_EXT_PROBLEM_WANTED, true);
		if (ready.status == B_OK)
			addOn->GetConfigMessage(&describe);
	}
	clearenv();
	if (ready.status == B_OK
		&& (!LimitWorker(start.memoryBytes, start.outputBytes, start.cpuSeconds, &error)
			|| !FilterWorker(start.lateMissing, &error)))
		ready.status = B_NOT_ALLOWED;
	BMessage note;
	if (ready.status != B_OK)
		note.AddString("error", error.c_str());
	if (!Send(ready, ready.status != B_OK ? &note : nullptr) || ready.status != B_OK)
		return 1;

	std::vector<char> flat;
	for (;;) {
		Request request;
		if (!ReadAll(&request, sizeof(request)))
			return 0;
		if (request.magic != sandbox::kMagic || request.extensionSize > sandbox::kMaxExtension)
			return 1;
		BMessage extension;
		if (request.hasExtension != 0) {
			flat.resize(request.extensionSize);
			if (!ReadAll(flat.data(), flat.size())
				|| extension.Unflatten(flat.data(), flat.size()) != B_OK)
				return 1;
		}
		Reply reply;
		try {
			reply.status
				= Serve(addOns, request, request.hasExtension != 0 ? &extension : nullptr, &reply);
		} catch (const std::bad_alloc&) {
			Stop(Reason::kMemory);
		} catch (...) {
			Stop(Reason::kException);
		}
		if (!Send(reply, request.hasExtension != 0 ? &extension : nullptr))
			return 1;
	}
}
