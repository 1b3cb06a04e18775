/*
 * Turns a TranslationFailure thrown in C++ into the Python exception that make_error builds, and
 * gives the module its status names, status codes and default input limit.
 */
#include "TranslationFailure.h"

#include "Bindings.h"
#include "LimitOptions.h"
#include "StatusName.h"

void BindErrors(py::module_& module)
{
	// The class lives in Python (transkit.errors), where it can subclass
	// OSError with an errno; it is looked up when first raised.
	py::register_exception_translator([](std::exception_ptr pointer) {
		try {
			// An exception of another type leaves this try uncaught, and pybind11 then offers it
			// to the next translator.
			if (pointer)
				std::rethrow_exception(pointer);
		} catch (const TranslationFailure& failure) {
			py::object make = py::module_::import("transkit.errors").attr("make_error");
			const char* name = StatusName(failure.status);
			// A status without a name gets its description instead, and an empty filename becomes
			// None.
			py::object error = make(failure.message, int(failure.status),
				name != nullptr ? py::str(name) : py::str(DescribeStatus(failure.status)),
				failure.filename.empty() ? py::object(py::none()) : py::str(failure.filename));
			// Raised with the instance's own type, so Python code decides which class is seen.
			PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
		}
	});
	module.def(
		"status_words", [](int32 status) { return StatusMessage(status); },
		"The words and the name of a status code, as transkit prints them.");
	module.def(
		"describe_status", [](int32 status) { return DescribeStatus(status); },
		"The name and code of a status: B_ILLEGAL_DATA (0x80004801).");
	module.attr("B_LIMIT_REACHED") = int32(B_LIMIT_REACHED);
	module.attr("B_CANCELED") = int32(B_CANCELED);
	// Taken from a default LimitOptions, so Python and C++ cannot drift apart.
	module.attr("DEFAULT_MAX_INPUT") = LimitOptions().maxInput;
	module.def(
		"status_name",
		[](int32 status) {
			const char* name = StatusName(status);
			return name != nullptr ? std::string(name) : DescribeStatus(status);
		},
		"The name of a status code (B_ILLEGAL_DATA).");
}
