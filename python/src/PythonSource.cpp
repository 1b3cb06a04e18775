/*
 * Turns a Python object into the input of a translation: SourceFrom tells paths from buffers and
 * checks them with the interpreter's lock held, and PrepareFor later hands a FileTranslation
 * either the path or a stream over the buffer's own memory.
 */
#include "PythonSource.h"

status_t PythonSource::PrepareFor(FileTranslation* translation, BMessage* details) const
{
	if (!buffer)
		return translation->Prepare(path, details);
	return translation->Prepare(std::make_unique<BMemoryIO>(static_cast<const void*>(buffer->ptr),
									size_t(buffer->size * buffer->itemsize)),
		name, details);
}

PythonSource SourceFrom(const py::object& src, const std::string& name)
{
	PythonSource source;
	py::object os = py::module_::import("os");
	if (py::isinstance<py::str>(src) || py::isinstance(src, os.attr("PathLike"))) {
		py::object path = os.attr("fspath")(src);
		if (!py::isinstance<py::str>(path))
			throw py::type_error("a file name must be a str path, not bytes");
		source.path = path.cast<std::string>();
		if (source.path.empty())
			throw py::value_error("a file name must not be ''");
		source.name = source.path;
		return source;
	}
	if (!PyObject_CheckBuffer(src.ptr())) {
		throw py::type_error("a source is a path, bytes, a binary file or a numpy array, not "
			+ py::str(py::type::of(src).attr("__name__")).cast<std::string>());
	}
	py::buffer buffer = py::reinterpret_borrow<py::buffer>(src);
	source.buffer = buffer.request();
	// A slice such as data[::2] of bytes has stride 2 for items of size 1 and is refused, since
	// PrepareFor reads one unbroken run of size * itemsize bytes.
	if (source.buffer->ndim > 1
		|| (source.buffer->ndim == 1 && source.buffer->strides[0] != source.buffer->itemsize))
		throw py::type_error("a source buffer must be contiguous bytes");
	source.name = name.empty() ? "<bytes>" : name;
	return source;
}
