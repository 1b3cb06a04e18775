#include "SandboxSession.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DirectOutput.h"
#include "File.h"
#include "TranslatorExtensions.h"

namespace {

constexpr size_t kCopyChunk = 1 << 20;

// A translator_info from the worker, its strings ended within their arrays
// whatever it sent.
translator_info Terminated(translator_info info)
{
	info.name[sizeof(info.name) - 1] = '\0';
	info.MIME[sizeof(info.MIME) - 1] = '\0';
	return info;
}

void SayProblem(BMessage* extension, const std::string& words)
{
	if (extension == nullptr)
		return;
	extension->RemoveName(B_TRANSLATOR_EXT_PROBLEM);
	extension->AddString(B_TRANSLATOR_EXT_PROBLEM, words.c_str());
}

// The regular file under destination that a worker may write straight
// into, as the add-on would through destination: a file of the caller's
// (or under a wrapper that allows it, *direct then), open for writing, not
// appending, empty and at its start, so that nothing it holds (a buffer, a
// position) differs from what the worker's writes leave. Null otherwise.
BFile* DirectFile(BPositionIO* destination, BDirectOutput** direct, int32* mode)
{
	*direct = dynamic_cast<BDirectOutput*>(destination);
	BFile* file = *direct != nullptr ? (*direct)->DirectFile() : dynamic_cast<BFile*>(destination);
	if (file == nullptr || file->Descriptor() < 0 || file->Position() != 0)
		return nullptr;
	struct stat info;
	int flags = fcntl(file->Descriptor(), F_GETFL);
	off_t size = -1;
	if (fstat(file->Descriptor(), &info) != 0 || !S_ISREG(info.st_mode) || flags < 0
		|| (flags & O_APPEND) != 0 || (flags & O_ACCMODE) == O_RDONLY
		|| file->GetSize(&size) != B_OK || size != 0)
		return nullptr;
	*mode = (flags & O_ACCMODE) == O_WRONLY ? B_WRITE_ONLY : B_READ_WRITE;
	return file;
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
	for (Held& held : fHeld)
		held = Held{};
	return B_OK;
}

uint32 SandboxSession::Into(uint32 slot) const
{
	if (slot == sandbox::kFileSlot)
		return fHeld[0].kept ? 1 : 0;
	return slot ^ 1;
}

status_t SandboxSession::Stage(BPositionIO* source, uint32* slot, off_t* offset,
	BMessage* extension)
{
	if (fLost.count(source) != 0) {
		SayProblem(extension, "the add-on was stopped: the bitmap it made was lost with it");
		return B_ADDON_STOPPED;
	}
	if (status_t status = Ready(extension); status != B_OK)
		return status;
	off_t position = source->Position();
	for (uint32 i = 0; i < 3; i++) {
		if (fHeld[i].stream != source)
			continue;
		if (fHeld[i].kept || i == sandbox::kFileSlot) {
			*slot = i;
			*offset = i == sandbox::kFileSlot ? position : 0;
			return B_OK;
		}
		if (fHeld[i].offset == position) {
			*slot = i;
			*offset = 0;
			return B_OK;
		}
	}

	// A regular file is read where it lies: the worker gets its descriptor,
	// read-only.
	if (const auto* file = dynamic_cast<const BFile*>(source); file != nullptr) {
		struct stat info;
		int fd = file->Descriptor();
		if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
			&& (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
			// It goes with the call that reads it.
			fHanded = fd;
			fHeld[sandbox::kFileSlot] = Held{source, 0, false, nullptr, 0, true, B_OK};
			*slot = sandbox::kFileSlot;
			*offset = position;
			return B_OK;
		}
	}

	// Anything else (a stream) is copied in as the add-ons read it, into
	// the slot that holds no kept bitmap.
	*slot = fHeld[0].kept ? 1 : 0;
	*offset = 0;
	fHeld[*slot] = Held{};
	if (ftruncate(fWorker->SlotDescriptor(*slot), 0) != 0)
		return B_NO_MEMORY;
	fHeld[*slot] = Held{source, position, false, source, 0, false, B_OK};
	return B_OK;
}

void SandboxSession::DescribeSource(sandbox::Request* request) const
{
	if (request->sourceSlot == sandbox::kFileSlot)
		return;
	const Held& held = fHeld[request->sourceSlot];
	request->sourceGrows = held.reader != nullptr;
	request->sourceEnded = held.ended;
	request->sourceFilled = held.filled;
	request->readStatus = held.readStatus;
}

void SandboxSession::Fill(uint32 slot, int64 need, sandbox::Request* more)
{
	Held& held = fHeld[slot];
	int fd = fWorker->SlotDescriptor(slot);
	std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyChunk]);
	if (buffer == nullptr) {
		held.ended = true;
		held.readStatus = B_NO_MEMORY;
	}
	while (held.reader != nullptr && !held.ended && held.filled < need) {
		size_t want = size_t(std::min<int64>(need - held.filled, int64(kCopyChunk)));
		ssize_t got = held.reader->ReadAt(held.offset + held.filled, buffer.get(), want);
		if (got <= 0) {
			held.ended = true;
			held.readStatus = got < 0 ? status_t(got) : B_OK;
			break;
		}
		for (ssize_t done = 0; done < got;) {
			ssize_t put = pwrite(fd, buffer.get() + done, size_t(got - done), held.filled);
			if (put <= 0) {
				held.ended = true;
				held.readStatus = B_NO_MEMORY;
				break;
			}
			done += put;
			held.filled += put;
		}
	}
	more->sourceSlot = slot;
	DescribeSource(more);
}

SandboxWorker::SourceFiller SandboxSession::Filler(uint32 slot)
{
	if (slot == sandbox::kFileSlot || fHeld[slot].reader == nullptr)
		return nullptr;
	return [this, slot](int64 need, sandbox::Request* more) { Fill(slot, need, more); };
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

int SandboxSession::Handed()
{
	int fd = fHanded;
	fHanded = -1;
	return fd;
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
	off_t offset = 0;
	if (status_t status = Stage(source, &slot, &offset, extension); status != B_OK)
		return status;
	sandbox::Request request;
	request.op = sandbox::Op::kIdentify;
	request.addOn = uint32(index);
	request.sourceSlot = slot;
	request.sourceOffset = offset;
	DescribeSource(&request);
	request.destinationSlot = Into(slot);
	request.outType = outType;
	if (hint != nullptr) {
		request.hasHint = 1;
		request.hint = *hint;
	}
	sandbox::Reply reply;
	std::string reason;
	status_t status
		= Ran(fWorker->Call(request, extension, &reply, &reason, Handed(), Filler(slot)), reason,
			extension);
	if (status == B_OK)
		*info = Terminated(reply.info);
	return status;
}

bool SandboxSession::TakeAnswers(const BMessage& batch, size_t first,
	std::vector<status_t>* statuses, std::vector<translator_info>* infos,
	std::vector<BMessage>* answers)
{
	for (size_t i = 0; i < statuses->size(); i++) {
		int32 one = 0;
		const void* info = nullptr;
		const void* flat = nullptr;
		ssize_t infoSize = 0;
		ssize_t flatSize = 0;
		int32 item = int32(first + i);
		if (batch.FindInt32(SANDBOX_ANSWER_STATUS, item, &one) != B_OK
			|| batch.FindData(SANDBOX_ANSWER_INFO, B_RAW_TYPE, item, &info, &infoSize) != B_OK
			|| infoSize != ssize_t(sizeof(translator_info))
			|| batch.FindData(SANDBOX_ANSWER_SETTINGS, B_RAW_TYPE, item, &flat, &flatSize) != B_OK)
			return false;
		(*statuses)[i] = one;
		translator_info copy;
		memcpy(&copy, info, sizeof(copy));
		(*infos)[i] = Terminated(copy);
		if (answers != nullptr && (*answers)[i].Unflatten(flat, size_t(flatSize)) != B_OK)
			return false;
	}
	return true;
}

void SandboxSession::IdentifyAll(BPositionIO* source, const translation_format* hint,
	const BMessage* extension, uint32 outType, std::vector<status_t>* statuses,
	std::vector<translator_info>* infos, std::vector<BMessage>* answers)
{
	size_t count = fPaths.size();
	off_t start = source->Position();
	// What the worker answered ahead, when this is the question it
	// answered: the same source from the same place, hint, type and
	// settings.
	Ahead asked;
	asked.stream = source;
	asked.position = start;
	asked.outType = outType;
	asked.hasHint = hint != nullptr;
	if (hint != nullptr)
		asked.hint = *hint;
	asked.forEach = answers != nullptr;
	if (extension != nullptr)
		extension->Flatten(&asked.settings);
	if (fAhead.valid && fAhead.Asks(asked)) {
		*statuses = std::move(fAhead.statuses);
		*infos = std::move(fAhead.infos);
		if (answers != nullptr)
			*answers = std::move(fAhead.answers);
		fAhead = Ahead{};
		return;
	}
	fAhead = Ahead{};
	statuses->assign(count, B_NO_TRANSLATOR);
	infos->assign(count, translator_info{});
	if (answers != nullptr)
		answers->assign(count, extension != nullptr ? *extension : BMessage());
	uint32 slot = 0;
	off_t offset = 0;
	BMessage batch = extension != nullptr ? *extension : BMessage();
	status_t status = Stage(source, &slot, &offset, &batch);
	// A file of the caller's for another type than a bitmap stream: the
	// roster asks next for a bitmap stream when no add-on writes the type
	// from it, so the worker answers that too, in this call. Not of a
	// stream, which the add-ons might then read further than the roster's
	// own questions would.
	uint32 also = status == B_OK && slot == sandbox::kFileSlot && outType != B_TRANSLATOR_BITMAP
			&& outType != B_TRANSLATOR_ANIMATED_BITMAP
		? uint32(B_TRANSLATOR_BITMAP)
		: 0u;
	if (status == B_OK) {
		sandbox::Request request;
		request.op = sandbox::Op::kIdentifyAll;
		request.sourceSlot = slot;
		request.sourceOffset = offset;
		DescribeSource(&request);
		request.destinationSlot = Into(slot);
		request.outType = outType;
		request.alsoType = also;
		request.forEach = answers != nullptr;
		if (hint != nullptr) {
			request.hasHint = 1;
			request.hint = *hint;
		}
		sandbox::Reply reply;
		std::string reason;
		status = Ran(fWorker->Call(request, &batch, &reply, &reason, Handed(), Filler(slot)),
			reason, nullptr);
	}
	if (status == B_OK) {
		if (TakeAnswers(batch, 0, statuses, infos, answers)) {
			if (also != 0) {
				// Answers ahead that do not add up are only not kept.
				asked.outType = also;
				asked.statuses.assign(count, B_NO_TRANSLATOR);
				asked.infos.assign(count, translator_info{});
				if (answers != nullptr)
					asked.answers.assign(count, BMessage());
				asked.valid = TakeAnswers(batch, count, &asked.statuses, &asked.infos,
					answers != nullptr ? &asked.answers : nullptr);
				if (asked.valid)
					fAhead = std::move(asked);
			}
			return;
		}
		// Answers that do not add up are the worker's fault: it is not
		// trusted again.
		fWorker.reset();
	}
	if (status != B_OK && status != B_ADDON_STOPPED) {
		// The source could not be put in the worker (or no worker started):
		// every add-on meets that failure, with the words.
		statuses->assign(count, status);
		if (answers != nullptr) {
			for (BMessage& answer : *answers)
				answer = batch;
		}
		return;
	}
	for (size_t i = 0; i < count; i++) {
		source->Seek(start, SEEK_SET);
		BMessage* answer = answers != nullptr ? &(*answers)[i] : nullptr;
		if (answer != nullptr && extension != nullptr)
			*answer = *extension;
		(*statuses)[i] = Identify(i, source, hint, answer, &(*infos)[i], outType);
	}
}

status_t SandboxSession::Translate(size_t index, BPositionIO* source, const translator_info* info,
	BMessage* extension, uint32 outType, BPositionIO* destination, bool keep, uint32 thenType)
{
	uint32 slot = 0;
	off_t offset = 0;
	if (status_t status = Stage(source, &slot, &offset, extension); status != B_OK)
		return status;
	// Written straight into the caller's file where it may be (see
	// DirectFile), else into a memory slot copied out afterwards.
	BDirectOutput* direct = nullptr;
	int32 mode = 0;
	BFile* file = keep ? nullptr : DirectFile(destination, &direct, &mode);
	uint32 into = file != nullptr ? sandbox::kOutputSlot : Into(slot);
	if (file == nullptr)
		fHeld[into] = Held{};
	sandbox::Request request;
	request.op = sandbox::Op::kTranslate;
	request.addOn = uint32(index);
	request.sourceSlot = slot;
	request.sourceOffset = offset;
	DescribeSource(&request);
	request.destinationSlot = into;
	request.outType = outType;
	request.info = *info;
	request.outputMode = mode;
	if (keep && extension != nullptr)
		request.alsoType = thenType;
	sandbox::Reply reply;
	std::string reason;
	status_t status = Ran(fWorker->Call(request, extension, &reply, &reason, Handed(), Filler(slot),
							  file != nullptr ? file->Descriptor() : -1),
		reason, extension);
	if (file != nullptr) {
		// A stopped worker's part is taken back: the file is as it was.
		if (status == B_ADDON_STOPPED) {
			file->SetSize(0);
			return status;
		}
		if (reply.outputPosition < 0 || reply.outputReach < 0)
			return B_IO_ERROR;
		file->Seek(reply.outputPosition, SEEK_SET);
		if (direct != nullptr)
			direct->WroteDirectly(reply.outputReach, reply.outputError);
		return status;
	}
	if (status == B_ADDON_STOPPED)
		return status;
	if (keep) {
		fHeld[into] = Held{destination, 0, true, nullptr, 0, true, B_OK};
		TakeAhead(destination, extension, request.alsoType);
		return status;
	}
	// What the add-on wrote reaches the destination as it would have in
	// this process, a failed call's part too, for the caller to discard.
	status_t copied = CopyOut(into, destination);
	return status != B_OK ? status : copied;
}

void SandboxSession::TakeAhead(const BPositionIO* written, BMessage* extension, uint32 type)
{
	fAhead = Ahead{};
	if (extension == nullptr || type == 0)
		return;
	const void* flat = nullptr;
	ssize_t size = 0;
	BMessage batch;
	bool found = extension->FindData(SANDBOX_ANSWER_AHEAD, B_RAW_TYPE, &flat, &size) == B_OK
		&& batch.Unflatten(flat, size_t(size)) == B_OK;
	// The settings as the add-on left them, without the answers.
	extension->RemoveName(SANDBOX_ANSWER_AHEAD);
	if (!found)
		return;
	Ahead ahead;
	ahead.stream = written;
	ahead.position = 0;
	ahead.outType = type;
	ahead.forEach = true;
	extension->Flatten(&ahead.settings);
	size_t count = fPaths.size();
	ahead.statuses.assign(count, B_NO_TRANSLATOR);
	ahead.infos.assign(count, translator_info{});
	ahead.answers.assign(count, BMessage());
	// Answers that do not add up are only not kept.
	ahead.valid = TakeAnswers(batch, 0, &ahead.statuses, &ahead.infos, &ahead.answers);
	if (ahead.valid)
		fAhead = std::move(ahead);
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
	return Ran(fWorker->Call(request, extension, &reply, &reason, Handed()), reason, extension);
}
