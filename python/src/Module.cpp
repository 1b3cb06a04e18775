// The extension module under the Python package transkit: the roster and
// the add-ons of libtranslation, called with the interpreter's lock released.
#include "Bindings.h"

PYBIND11_MODULE(_transkit, module)
{
	module.doc() = "The translation kit's roster and add-ons (use the transkit package).";
	BindErrors(module);
	BindBits(module);
	BindRoster(module);
	BindFrames(module);
	BindAnimation(module);
	BindConvertPlan(module);
}
