// transkit._transkit.Roster: what the Python package's Roster calls. Every
// call into the add-ons runs with the interpreter's lock released, so
// Python threads translate in parallel.
#include <cstring>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "Bindings.h"
#include "BitsArrays.h"
#include "FileTranslation.h"
#include "HostStreams.h"
#include "IdentifyDetails.h"
#include "InputOpening.h"
#include "Json.h"
#include "PythonSource.h"
#include "RosterHandle.h"
#include "RosterOptions.h"
#include "StatusName.h"
#include "TranslationFailure.h"
#include "TranslatorExtensions.h"
#include "TypeCode.h"

namespace {

// What a buffer destination is called in messages (--max-output met).
const char* const kMemoryName = "<memory>";

uint32 TypeNamed(const std::string& text)
{
	std::optional<uint32> type = ParseTypeCode(text);
	if (!type) {
		throw py::value_error("not a type code: '" + text
			+ "' (a four-character code or bits, gif, xpm, png, kmed, apng, webp, jpeg)");
	}
	return *type;
}

// Makes Python objects, so it must run with the interpreter's lock held. The format's texts are
// copied into Python strings, so the dict does not depend on the roster's tables.
py::dict FormatDict(const translation_format& format)
{
	py::dict entry;
	entry["type"] = TypeCodeText(format.type);
	entry["group"] = TypeCodeText(format.group);
	entry["quality"] = format.quality;
	entry["capability"] = format.capability;
	entry["mime"] = std::string(format.MIME);
	entry["name"] = std::string(format.name);
	return entry;
}

// What the roster tells of one add-on; its names and tables stay valid
// as long as the roster lives.
struct TranslatorEntry {
	translator_id id = 0;
	const char* name = nullptr;
	const char* info = nullptr;
	int32 version = 0;
	const char* path = nullptr;
	const char* stem = nullptr;
	const translation_format* inputs = nullptr;
	int32 inputCount = 0;
	const translation_format* outputs = nullptr;
	int32 outputCount = 0;
};

// Works in two passes. The first asks the roster with the lock released and keeps plain pointers
// and numbers; the second, with the lock held again, builds the Python lists and dicts. If the
// roster cannot list its translators, the result is an empty list, not an error.
py::list Translators(RosterHandle& handle)
{
	std::vector<TranslatorEntry> entries;
	{
		py::gil_scoped_release release;
		const BTranslatorRoster& roster = handle.Roster();
		translator_id* ids = nullptr;
		int32 count = 0;
		if (roster.GetAllTranslators(&ids, &count) == B_OK) {
			// The id array belongs to the caller once returned, so it is freed here with delete[]
			// however the loop ends.
			std::unique_ptr<translator_id[]> owned(ids);
			for (int32 i = 0; i < count; i++) {
				TranslatorEntry entry;
				entry.id = ids[i];
				roster.GetTranslatorInfo(ids[i], &entry.name, &entry.info, &entry.version);
				roster.GetTranslatorFile(ids[i], &entry.path, &entry.stem);
				// A failed query counts as no formats, so the second pass does not read a table
				// that was not given.
				if (roster.GetInputFormats(ids[i], &entry.inputs, &entry.inputCount) != B_OK)
					entry.inputCount = 0;
				if (roster.GetOutputFormats(ids[i], &entry.outputs, &entry.outputCount) != B_OK)
					entry.outputCount = 0;
				entries.push_back(entry);
			}
		}
	}
	auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
	auto formats = [](const translation_format* table, int32 count) {
		py::list list;
		for (int32 f = 0; f < count; f++)
			list.append(FormatDict(table[f]));
		return list;
	};
	py::list result;
	for (const TranslatorEntry& entry : entries) {
		py::dict item;
		item["id"] = entry.id;
		item["addon"] = text(entry.stem);
		item["name"] = text(entry.name);
		item["info"] = text(entry.info);
		item["version"] = entry.version;
		item["path"] = text(entry.path);
		item["inputs"] = formats(entry.inputs, entry.inputCount);
		item["outputs"] = formats(entry.outputs, entry.outputCount);
		result.append(item);
	}
	return result;
}

// Only the lookup of the vocabulary runs without the lock; the loop over its keys makes Python
// objects and needs it. A key without bounds gets None as its range.
py::list Settings(RosterHandle& handle)
{
	const SettingsVocabulary* vocabulary;
	{
		py::gil_scoped_release release;
		vocabulary = &handle.Vocabulary();
	}
	py::list result;
	for (const SettingKey& key : vocabulary->Keys()) {
		py::dict entry;
		entry["addon"] = key.addOn;
		entry["key"] = key.key;
		entry["type"] = TypeCodeText(key.type);
		entry["names"] = key.names;
		if (std::optional<std::pair<int32, int32>> bounds = key.Bounds())
			entry["range"] = py::make_tuple(bounds->first, bounds->second);
		else
			entry["range"] = py::none();
		entry["default"] = key.defaultText;
		entry["help"] = key.help;
		result.append(entry);
	}
	return result;
}

// Asks twice: first which add-on knows the data, then that add-on alone for details. Only the
// first answer decides success. The failure text goes from the most specific cause to the most
// general: a problem reading the file, the reason a stopped add-on gave, then a plain "not
// identified".
py::dict Identify(RosterHandle& handle, const py::object& src, const std::string& name,
	const py::dict& limitsDict)
{
	PythonSource source = SourceFrom(src, name);
	const LimitOptions limits = LimitsFrom(limitsDict);
	translator_info info{};
	status_t status = B_OK;
	std::string failure;
	std::string details;
	{
		py::gil_scoped_release release;
		std::unique_ptr<BPositionIO> stream;
		// The stream borrows the buffer's memory, which source keeps pinned until this function
		// returns.
		if (source.buffer) {
			stream = std::make_unique<BMemoryIO>(static_cast<const void*>(source.buffer->ptr),
				size_t(source.buffer->size * source.buffer->itemsize));
		} else {
			stream = OpenInput(source.path, limits, &failure, &status);
		}
		if (stream) {
			const BTranslatorRoster& roster = handle.Roster();
			BMessage extension;
			AddLimits(&extension, limits);
			status = roster.Identify(stream.get(), &extension, &info);
			const char* stopped = nullptr;
			// Tried first, since a file that could not be read explains the failure better than
			// the add-ons' answer. The status is passed by pointer, so the read problem can
			// replace it.
			if (status != B_OK && !source.buffer)
				failure = InputReadProblem(stream.get(), InputName(source.name), limits, &status);
			if (failure.empty() && status == B_ADDON_STOPPED
				&& extension.FindString(B_TRANSLATOR_EXT_PROBLEM, &stopped) == B_OK)
				failure = InputName(source.name) + ": " + stopped + ": " + DescribeStatus(status);
			if (failure.empty() && status != B_OK)
				failure = InputName(source.name) + ": not identified: " + DescribeStatus(status);
			if (status == B_OK) {
				// The details of the add-on that identified it, as identify
				// asks for them.
				stream->Seek(0, SEEK_SET);
				// A fresh message, so that the details are not mixed with what the first pass left
				// in extension. If the second pass fails, object stays empty and the call still
				// succeeds.
				BMessage question;
				AddLimits(&question, limits);
				question.AddBool(B_TRANSLATOR_EXT_DETAILS, true);
				translator_info again{};
				JsonObject object;
				if (roster.Identify(info.translator, stream.get(), &question, &again) == B_OK)
					IdentifyDetails::From(question).AddTo(&object);
				details = object.Text();
			}
		} else if (status == B_OK) {
			// A missing stream must not pass for success, or the result would be built from an
			// empty info.
			status = B_ERROR;
		}
	}
	if (status != B_OK)
		throw TranslationFailure(status, source.name, failure);
	py::dict result;
	result["addon"] = TranslatorStem(handle.Roster(), info.translator);
	result["type"] = TypeCodeText(info.type);
	result["group"] = TypeCodeText(info.group);
	result["name"] = std::string(info.name);
	result["mime"] = std::string(info.MIME);
	result["quality"] = info.quality;
	result["capability"] = info.capability;
	result["details"] = details;
	return result;
}

// The add-on's warnings and an output made of damaged data, as Python
// warnings (transkit.TranslationWarning).
void Warn(const std::vector<std::string>& warnings, bool incomplete, const std::string& name)
{
	if (warnings.empty() && !incomplete)
		return;
	py::object category = py::module_::import("transkit.errors").attr("TranslationWarning");
	py::object warn = py::module_::import("warnings").attr("warn");
	// Compiled code has no Python frame of its own, so level 1 is the Python function that called
	// in, and 3 places the warning two callers further out.
	for (const std::string& warning : warnings)
		warn(warning, category, 3);
	if (incomplete) {
		warn(name + ": the output was made of data that ended early or was damaged", category, 3);
	}
}

// The stream's bytes as a bytes object, copied without the interpreter's
// lock (an animation's output may be large).
py::bytes BytesOf(const BMallocIO& stream)
{
	const size_t size = stream.BufferLength();
	// Passing null allocates the bytes without filling them. They may be written to because no
	// other code has seen the object yet, and the reference held here keeps out valid while the
	// lock is released.
	py::bytes bytes(nullptr, size);
	char* out = PyBytes_AS_STRING(bytes.ptr());
	if (size > 0) {
		py::gil_scoped_release release;
		memcpy(out, stream.Buffer(), size);
	}
	return bytes;
}

struct Request {
	TranslationRequest request;
	std::optional<std::string> destination;
};

// The translation of source into a buffer (destination none) or a file,
// which appears whole or not at all. The stream written to memory, or null.
std::unique_ptr<BMallocIO> Run(RosterHandle& handle, const PythonSource& source,
	const Request& call)
{
	auto memory = std::make_unique<BMallocIO>();
	status_t status = B_OK;
	std::string failure;
	std::vector<std::string> warnings;
	bool incomplete = false;
	{
		py::gil_scoped_release release;
		// Locals are destroyed in reverse order, so translation is torn down before running, and
		// both before release takes the lock back.
		RunningCall running;
		TranslationRequest request = call.request;
		request.threads = running.Threads(request.threads);
		FileTranslation translation(handle.Roster(), request);
		status = source.PrepareFor(&translation);
		if (status == B_OK) {
			status = call.destination ? translation.Write(*call.destination)
									  : translation.TranslateTo(memory.get(), kMemoryName);
			warnings = translation.Warnings();
			incomplete = translation.Incomplete();
		}
		// A file is committed only after a write that succeeded; output in memory needs no such
		// step.
		if (status == B_OK && call.destination)
			status = translation.Commit();
		// Copied out while translation still exists; the exception is thrown further down, with
		// the lock held.
		failure = translation.Message();
	}
	// Warnings come before the failure check, so they reach Python even when the translation
	// failed.
	Warn(warnings, incomplete, source.name);
	if (status != B_OK)
		throw TranslationFailure(status, source.name, failure);
	return call.destination ? nullptr : std::move(memory);
}

Request MakeRequest(RosterHandle& handle, const std::string& to,
	const std::vector<std::string>& settings, const py::dict& limits)
{
	Request call;
	call.request.outType = TypeNamed(to);
	call.request.limits = LimitsFrom(limits);
	call.request.threads = ThreadsFrom(limits);
	handle.AddSettings(settings, &call.request.settings);
	// Settings given: a source of the wanted type is encoded again with
	// them, as translate --set does.
	call.request.reencode = !settings.empty();
	return call;
}

py::object Translate(RosterHandle& handle, const py::object& src, const std::string& name,
	const std::string& to, const std::optional<std::string>& destination,
	const std::vector<std::string>& settings, const py::dict& limits,
	const std::optional<bool>& convertSync)
{
	PythonSource source = SourceFrom(src, name);
	Request call = MakeRequest(handle, to, settings, limits);
	// There are three states: none means an ordinary translate, while true and false both turn on
	// the convert rules and differ only in durable.
	if (convertSync) {
		// One file of a convert, as transkit convert writes it: regular
		// files only, a new output unnamed until it is whole, flushed to the
		// device before the rename unless asked not to be.
		call.request.filesOnly = true;
		call.request.unnamed = true;
		call.request.durable = *convertSync;
	}
	if (destination) {
		if (destination->empty())
			throw py::value_error("a destination must be a file name, not ''");
		// Refused before Run opens anything, since writing the output would replace the source; a
		// buffer has no path to compare.
		if (!source.buffer && SameFile(source.path, *destination))
			throw py::value_error(
				"the source and the destination are the same file: '" + *destination + "'");
		call.destination = destination;
	}
	std::unique_ptr<BMallocIO> memory = Run(handle, source, call);
	if (!memory)
		return py::none();
	return BytesOf(*memory);
}

// No settings are given, so the request does not ask for a source that is already bits to be
// encoded again. Without a destination Run returns a stream or throws, so ArrayOfBits has a real
// one to take over.
py::array Read(RosterHandle& handle, const py::object& src, const std::string& name,
	const py::dict& limits)
{
	PythonSource source = SourceFrom(src, name);
	Request call = MakeRequest(handle, "bits", {}, limits);
	return ArrayOfBits(Run(handle, source, call), source.name);
}

}  // namespace

void BindRoster(py::module_& module)
{
	// The bound functions take the handle as their first parameter, which Python passes as self.
	// Only convert_sync and the constructor's arguments have defaults; callers must give the rest.
	py::class_<RosterHandle>(module, "Roster")
		.def(py::init<const std::optional<std::vector<std::string>>&, bool>(),
			py::arg("addons") = py::none(), py::arg("sandboxed") = false)
		.def("translators", &Translators)
		.def("settings", &Settings)
		.def("identify", &Identify, py::arg("src"), py::arg("name"), py::arg("limits"))
		.def("translate", &Translate, py::arg("src"), py::arg("name"), py::arg("to"),
			py::arg("dest"), py::arg("settings"), py::arg("limits"),
			py::arg("convert_sync") = py::none())
		.def("read", &Read, py::arg("src"), py::arg("name"), py::arg("limits"));
}
