// transkit._transkit.animate: frames (arrays) made into an animation, as
// transkit animate makes one of files: an animated bitmap stream built a
// frame at a time (KmedBuilder) in a spooling stream, then written by the
// add-on that writes animations of the wanted type.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "Bindings.h"
#include "BitsArrays.h"
#include "FileTranslation.h"
#include "HostStreams.h"
#include "KmedBuilder.h"
#include "RosterHandle.h"
#include "SpoolIO.h"
#include "SpoolName.h"
#include "StatusName.h"
#include "TranslationFailure.h"
#include "TranslatorExtensions.h"
#include "TypeCode.h"

namespace {

// The writer's "loop": -1 for no loop block, 0 forever.
constexpr int32 kNoLoopBlock = -1;

// The frames' stream; a TranslationFailure naming destination when a write
// of it fails (a full temporary directory).
std::unique_ptr<BSpoolIO> BuildFrames(const py::list& frames, const std::string& destination)
{
	auto spool = std::make_unique<BSpoolIO>();
	KmedBuilder builder(spool.get());
	status_t status = builder.Begin(uint32(frames.size()));
	for (size_t i = 0; status == B_OK && i < frames.size(); i++) {
		py::tuple frame = frames[i].cast<py::tuple>();
		py::array array = frame[0].cast<py::array>();
		const int64 delayMs = frame[1].cast<int64>();
		if (delayMs < 0 || delayMs > 655350)
			throw py::value_error(
				"a frame's delay must be 0 to 655350 ms, not " + std::to_string(delayMs));
		py::bytes bits = BitsOfArray(array);
		uint8* pixels = reinterpret_cast<uint8*>(PyBytes_AS_STRING(bits.ptr()));
		const size_t size = size_t(PyBytes_GET_SIZE(bits.ptr())) - kBitmapHeaderSize;
		py::gil_scoped_release release;
		status = builder.BeginFrame(uint32(array.shape(1)), uint32(array.shape(0)),
			int32(delayMs / 10));
		if (status == B_OK)
			status = builder.AddPixels(pixels + kBitmapHeaderSize, size, false);
	}
	if (status == B_OK)
		status = builder.Finish();
	if (status != B_OK) {
		throw TranslationFailure(status, destination,
			SpoolName(*spool) + ": cannot hold the frames: " + StatusMessage(status));
	}
	spool->Seek(0, SEEK_SET);
	return spool;
}

py::object Animate(RosterHandle& handle, const py::list& frames,
	const std::optional<std::string>& destination, const std::string& to,
	const std::vector<std::string>& settings, const std::optional<int32>& loop,
	const py::dict& limits)
{
	if (frames.size() == 0)
		throw py::value_error("an animation needs at least one frame");
	std::optional<uint32> type = ParseTypeCode(to);
	if (!type)
		throw py::value_error("not a type code: '" + to + "'");
	if (destination && destination->empty())
		throw py::value_error("a destination must be a file name, not ''");
	const std::string name = destination ? *destination : "<memory>";
	TranslationRequest request;
	request.outType = *type;
	request.inType = B_TRANSLATOR_ANIMATED_BITMAP;
	request.limits = LimitsFrom(limits);
	request.threads = ThreadsFrom(limits);
	handle.AddSettings(settings, &request.settings);
	if (loop && *loop < 0)
		throw py::value_error("loop must be 0 (forever) or more, or None (played once)");
	// As transkit animate: whole pictures, the loop asked for, the palette
	// the writer calls "best" unless one is set.
	request.settings.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	request.settings.RemoveName("loop");
	request.settings.AddInt32("loop", loop.value_or(kNoLoopBlock));
	int32 palette;
	std::optional<int32> best = handle.Vocabulary().ValueOf("palette", "best");
	if (request.settings.FindInt32("palette", &palette) != B_OK && best)
		request.settings.AddInt32("palette", *best);

	std::unique_ptr<BSpoolIO> spool = BuildFrames(frames, name);
	auto memory = std::make_unique<BMallocIO>();
	status_t status;
	std::string failure;
	std::vector<std::string> warnings;
	{
		py::gil_scoped_release release;
		RunningCall running;
		request.threads = running.Threads(request.threads);
		FileTranslation translation(handle.Roster(), request);
		const std::string spoolName = SpoolName(*spool);
		status = translation.Prepare(std::move(spool), spoolName);
		if (status == B_OK) {
			status = destination ? translation.Write(*destination)
								 : translation.TranslateTo(memory.get(), name);
		}
		if (status == B_OK && destination)
			status = translation.Commit();
		failure = translation.Message();
		warnings = translation.Warnings();
	}
	if (status != B_OK)
		throw TranslationFailure(status, name, failure);
	if (destination)
		return py::none();
	return py::bytes(static_cast<const char*>(memory->Buffer()), memory->BufferLength());
}

}  // namespace

void BindAnimation(py::module_& module)
{
	module.def("animate", &Animate, py::arg("roster"), py::arg("frames"), py::arg("dest"),
		py::arg("to"), py::arg("settings"), py::arg("loop"), py::arg("limits"));
}
