// Where a convert job's outputs go, and the names that would clash.
#ifndef OUTPUT_NAMES_H
#define OUTPUT_NAMES_H

#include <string>
#include <vector>

#include "ConvertInputs.h"

// The extension of a type's files: the type code's letters without trailing
// blanks in lower case ("gif", "xpm", "png", "bits", "kmed"); "" when the
// code is not all letters and digits.
std::string ExtensionForType(uint32 type);

// "dir/a.png" for "dir/a.gif" and "png": the file name's last extension
// replaced (a name without one gets it appended).
std::string ReplaceExtension(const std::string& path, const std::string& extension);

// Sets every input's output: beside the input when directory is empty, else
// its relative part under directory.
void NameOutputs(std::vector<ConvertInput>* inputs, const std::string& directory,
	const std::string& extension);

// How FindCollisions learns which outputs exist already.
enum class OutputLookup {
	// One listing of each output directory, then only the outputs listed
	// are examined: the cheapest for a whole job, whose outputs are most of
	// what their directories hold.
	kListDirectories,
	// Every output looked up by its name: for a shard's share, a small part
	// of directories that hold every other shard's outputs too.
	kEachOutput
};

// One message per clash: an output that two inputs would write, or an output
// that is one of the inputs (by name, or, among the inputs described, by
// being the same file). Empty when there are none.
std::vector<std::string> FindCollisions(const std::vector<ConvertInput>& inputs,
	OutputLookup lookup = OutputLookup::kListDirectories);

#endif
