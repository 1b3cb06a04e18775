// The pieces of the _transkit extension module, each bound by its own file.
#ifndef PYTHON_BINDINGS_H
#define PYTHON_BINDINGS_H

#include <pybind11/pybind11.h>

namespace py = pybind11;

// TranslationFailure as transkit.errors.TranslationError.
void BindErrors(py::module_& module);
// Roster: the add-ons, identify, translate, read.
void BindRoster(py::module_& module);
// Arrays to bitmap streams and back.
void BindBits(py::module_& module);
// The frames of an animation, one at a time.
void BindFrames(py::module_& module);
// Arrays made into an animation.
void BindAnimation(py::module_& module);
// The files of a convert and their outputs.
void BindConvertPlan(py::module_& module);

#endif
