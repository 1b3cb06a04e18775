// What the roster and a sandboxed worker (transkit-worker) say to each other
// over their socket. The worker is started with the socket as descriptor 3
// and two memory files as 4 and 5, slots 0 and 1; slot 2, descriptor 6, is a
// source file the roster hands over (read-only, with SCM_RIGHTS along with
// the request that first reads it) for the worker to read where it lies
// instead of a copy. Slot 3, descriptor 7, is the output file a Translate
// writes straight into (a regular file of the roster's, sent along with
// that request and closed when it returns). A request names the slot
// that holds the source and the slot the add-on writes into. Each message is
// a fixed header, then the flattened settings message when it has one.
//
// Both ends are one build on one machine, so the structs go as they lie in
// memory. The roster trusts nothing the worker says: a size beyond its bound,
// a magic that does not match or a message out of turn stops the worker.
#ifndef SANDBOX_PROTOCOL_H
#define SANDBOX_PROTOCOL_H

#include "TranslatorFormats.h"

namespace sandbox {

constexpr int kSocketDescriptor = 3;
constexpr int kSlotDescriptors[3] = {4, 5, 6};
constexpr uint32 kFileSlot = 2;
constexpr uint32 kOutputSlot = 3;
constexpr int kOutputDescriptor = 7;
// Which descriptors came along with a request (Request::handed), in this
// order.
constexpr uint32 kHandedSource = 1;  // onto slot 2's
constexpr uint32 kHandedOutput = 2;  // onto slot 3's
constexpr uint32 kMagic = 0x6b777231;  // "kwr1"
// The environment a worker starts with, what the add-ons read as they load
// and it forgets before its filter: where the settings files are, and how
// libimagequant's OpenMP threads wait (transkit has them sleep, see
// WaitingThreads.h; the worker's wait as the roster's own would).
constexpr const char* kWorkerEnvironment[]
	= {"HOME", "XDG_CONFIG_HOME", "OMP_WAIT_POLICY", "GOMP_SPINCOUNT"};
// Most bytes of a flattened settings message either way.
constexpr uint32 kMaxExtension = 16 << 20;

enum class Op : uint32 {
	kIdentify = 1,
	kTranslate = 2,
	kGetConfigMessage = 3,
	// Identify by every add-on in one call, each with its own copy of the
	// settings (or none, with forEach 0); the reply's settings message holds
	// kAnswer* fields, one item per add-on in order.
	kIdentifyAll = 5,
	// The answer to a kNeed reply: the source slot now holds sourceFilled
	// bytes, sourceEnded when the stream has no more (readStatus, when
	// negative, the error its read met).
	kMore = 6,
};

#define SANDBOX_ANSWER_STATUS "sandbox:status"  // int32
#define SANDBOX_ANSWER_INFO "sandbox:info"  // a translator_info
#define SANDBOX_ANSWER_SETTINGS "sandbox:settings"  // flattened, or empty
// A Translate's reply: the kIdentifyAll answers of what it wrote (see
// Request::alsoType), flattened, beside the add-on's own settings.
#define SANDBOX_ANSWER_AHEAD "sandbox:ahead"

struct Request {
	uint32 magic = kMagic;
	Op op = Op::kIdentify;
	uint32 addOn = 0;  // index in the worker's add-ons, in load order
	uint32 sourceSlot = 0;
	uint32 destinationSlot = 1;
	int64 sourceOffset = 0;  // where the source starts in its slot
	// A memory slot's source may be a stream the roster reads only as far
	// as the add-ons ask: what it holds so far, and whether that is all.
	uint32 sourceGrows = 0;
	uint32 sourceEnded = 0;
	int64 sourceFilled = 0;
	int32 readStatus = 0;
	uint32 outType = 0;
	uint32 hasHint = 0;
	translation_format hint{};
	translator_info info{};  // Translate's
	uint32 hasExtension = 0;
	uint32 extensionSize = 0;
	uint32 forEach = 0;  // kIdentifyAll: the add-ons get the settings
	// kIdentifyAll: another wanted type (not 0) each add-on identifies the
	// source for too, its answers after those of outType. kTranslate into a
	// memory slot: the type each add-on identifies what was written for,
	// once the call returned B_OK, each with its own copy of the settings.
	uint32 alsoType = 0;
	uint32 handed = 0;  // kHanded* bits
	int32 outputMode = 0;  // kOutputSlot's open mode (B_WRITE_ONLY, B_READ_WRITE)
};

enum class Kind : uint32 {
	kReady = 1,  // after start: status tells whether every add-on loaded
	kDone = 2,  // the call returned status
	kStopped = 3,  // the worker stops: why is in reason and detail
	kNeed = 4,  // mid-call: fill the growing source up to need bytes
};

// Why a worker stopped itself.
enum class Reason : uint32 {
	kNone = 0,
	kForbiddenCall = 1,  // detail: the system call's number
	kMemory = 2,  // an allocation failed past the address space limit
	kException = 3,  // the add-on let an exception out
};

struct Reply {
	uint32 magic = kMagic;
	Kind kind = Kind::kDone;
	int32 status = 0;
	Reason reason = Reason::kNone;
	int32 detail = 0;
	translator_info info{};  // Identify's
	uint32 hasExtension = 0;
	uint32 extensionSize = 0;
	int64 need = 0;  // kNeed's
	// A Translate into kOutputSlot: where the add-on left the output's
	// position, the furthest byte it wrote, and the first write that failed.
	int64 outputPosition = 0;
	int64 outputReach = 0;
	int32 outputError = 0;
};

}  // namespace sandbox

#endif
