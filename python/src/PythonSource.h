// What a Python caller hands in as a source: a file's name (read as
// transkit reads an input) or an object with the buffer protocol (bytes,
// bytearray, memoryview, a bitmap stream made of an array), read in place.
// Made and destroyed with the interpreter's lock held; opened without it.
#ifndef PYTHON_SOURCE_H
#define PYTHON_SOURCE_H

#include <memory>
#include <optional>
#include <string>

#include <pybind11/pybind11.h>

#include "DataIO.h"
#include "FileTranslation.h"

namespace py = pybind11;

struct PythonSource {
	std::string path;  // a file's name; empty for a buffer
	std::string name;  // what messages call it
	std::optional<py::buffer_info> buffer;  // pinned while the source lives

	// Prepares translation with the file or a read-only stream over the buffer.
	status_t PrepareFor(FileTranslation* translation, BMessage* details = nullptr) const;
};

// src is a str or os.PathLike (a file), or a buffer; name, when not empty,
// names a buffer in messages. A TypeError for anything else.
PythonSource SourceFrom(const py::object& src, const std::string& name);

#endif
