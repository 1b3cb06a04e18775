// transkit._transkit.plan_convert: the files a convert of the names would
// translate and the output each becomes, found and named as transkit convert
// finds and names them (ConvertInputs, OutputNames), with the clashes it
// refuses. The Python package runs the plan on its threads.
#include <pybind11/stl.h>

#include "Bindings.h"
#include "ConvertInputs.h"
#include "OutputNames.h"
#include "TypeCode.h"

namespace {

py::tuple PlanConvert(const std::vector<std::string>& names, const std::string& outDirectory,
	const std::string& to, bool recursive)
{
	std::optional<uint32> type = ParseTypeCode(to);
	if (!type)
		throw py::value_error("not a type code: '" + to + "'");
	const std::string extension = ExtensionForType(*type);
	std::vector<ConvertInput> inputs;
	std::vector<std::string> clashes;
	{
		py::gil_scoped_release release;
		InputListing listing;
		listing.recursive = recursive;
		listing.excludedDirectory = outDirectory;
		if (outDirectory.empty())
			listing.passedOverExtension = extension;
		inputs = ListInputs(names, listing);
		DescribeInputs(&inputs);
		NameOutputs(&inputs, outDirectory, extension);
		clashes = FindCollisions(inputs);
	}
	py::list plan;
	for (const ConvertInput& input : inputs) {
		plan.append(
			py::make_tuple(input.path, input.output, int32(input.listStatus), input.listMessage));
	}
	return py::make_tuple(plan, clashes);
}

}  // namespace

void BindConvertPlan(py::module_& module)
{
	module.def("plan_convert", &PlanConvert, py::arg("names"), py::arg("out_dir"), py::arg("to"),
		py::arg("recursive"));
}
