// transkit._transkit.FrameReader: the frames of an animation one at a time.
// The reader's animated bitmap stream goes to a spooling stream (in memory
// while small, else an unnamed temporary file), which is indexed in place;
// each frame's pixels are read when it is asked for, so a long animation
// never sits in memory whole.
#include <malloc.h>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "Bindings.h"
#include "BitsArrays.h"
#include "FileTranslation.h"
#include "FrameList.h"
#include "KmedReader.h"
#include "PythonSource.h"
#include "RosterHandle.h"
#include "SpoolIO.h"
#include "SpoolName.h"
#include "StatusName.h"
#include "TranslationFailure.h"
#include "TranslatorExtensions.h"

namespace {

// The frames' stream stays in memory up to this size, then moves to its
// temporary file: a small animation's frames stay in memory, a long one's
// cost the process about the frame being read (the stream's pages are the
// page cache's, not the process's).
constexpr size_t kFrameSpoolMemory = 64 * 1024;

class FrameReader {
public:
	FrameReader(RosterHandle& handle, const py::object& src, const std::string& name, bool composed,
		const py::dict& limitsDict)
	{
		PythonSource source = SourceFrom(src, name);
		fName = source.name;
		TranslationRequest request;
		request.outType = B_TRANSLATOR_ANIMATED_BITMAP;
		request.limits = LimitsFrom(limitsDict);
		if (composed)
			request.settings.AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
		status_t status = B_OK;
		std::string failure;
		{
			py::gil_scoped_release release;
			FileTranslation translation(handle.Roster(), request);
			status = source.PrepareFor(&translation);
			if (status == B_OK)
				status = translation.TranslateToSpool(&fSpool);
			failure = translation.Message();
			if (status == B_OK) {
				status = IndexKmedStream(&fSpool, &fStream, &failure);
				if (status != B_OK)
					failure = fName + ": " + failure;
			}
			if (status == B_OK) {
				// The frames' own delays, disposals and rectangles, where
				// the reader told them.
				std::string ignored;
				fHasList = FrameListFromDetails(translation.Extension(), fStream.frames.size(),
					"frame", &fList, &ignored);
			}
		}
		// What the reader held while it decoded (its canvases) goes back to
		// the system before the frames are read, rather than staying in the
		// heap beside them.
		malloc_trim(0);
		if (status != B_OK)
			throw TranslationFailure(status, fName, failure);
	}

	size_t Count() const { return fStream.frames.size(); }
	py::object Loop() const
	{
		if (!fHasList || !fList.loop)
			return py::none();
		return py::int_(*fList.loop);
	}
	py::tuple Size() const { return py::make_tuple(fStream.width, fStream.height); }

	// (pixels, delay in ms, disposal or None, (left, top)).
	py::tuple Next()
	{
		if (fNext >= fStream.frames.size())
			throw py::stop_iteration();
		const size_t index = fNext++;
		const KmedFrame& frame = fStream.frames[index];
		const BitsImage& image = frame.image;
		py::array_t<uint8> pixels({ssize_t(image.height), ssize_t(image.width), ssize_t(4)});
		uint8* out = pixels.mutable_data();
		status_t status = B_OK;
		{
			py::gil_scoped_release release;
			const size_t row = size_t(image.width) * 4;
			for (uint32 y = 0; y < image.height && status == B_OK; y++) {
				const off_t at = frame.bitsOffset + kBitmapHeaderSize + off_t(y) * image.rowBytes;
				ssize_t read = fSpool.ReadAt(at, out + y * row, row);
				if (read != ssize_t(row))
					status = read < 0 ? status_t(read) : B_ILLEGAL_DATA;
			}
			if (status == B_OK)
				BitsToRgba(out, image.width, image.height, uint32(row), image.hasAlpha);
		}
		if (status != B_OK) {
			throw TranslationFailure(status, fName,
				SpoolName(fSpool) + ": cannot read frame " + std::to_string(index + 1) + ": "
					+ StatusMessage(status));
		}
		const uint32 before = index == 0 ? 0 : fStream.frames[index - 1].time;
		int64 delayMs = int64(frame.time >= before ? frame.time - before : 0) * 10;
		py::object disposal = py::none();
		py::tuple position = py::make_tuple(image.left, image.top);
		if (fHasList) {
			const FrameListEntry& entry = fList.frames[index];
			delayMs = int64(entry.delay) * 10;
			disposal = py::int_(entry.disposal);
			position = py::make_tuple(entry.left, entry.top);
		}
		return py::make_tuple(pixels, delayMs, disposal, position);
	}

private:
	std::string fName;
	BSpoolIO fSpool{kFrameSpoolMemory};
	KmedStream fStream;
	FrameList fList;
	bool fHasList = false;
	size_t fNext = 0;
};

}  // namespace

void BindFrames(py::module_& module)
{
	py::class_<FrameReader>(module, "FrameReader")
		.def(
			py::init<RosterHandle&, const py::object&, const std::string&, bool, const py::dict&>(),
			py::arg("roster"), py::arg("src"), py::arg("name"), py::arg("composed"),
			py::arg("limits"), py::keep_alive<1, 2>())
		.def("__len__", &FrameReader::Count)
		.def_property_readonly("loop", &FrameReader::Loop)
		.def_property_readonly("size", &FrameReader::Size)
		.def("__iter__", [](py::object self) { return self; })
		.def("__next__", &FrameReader::Next);
}
