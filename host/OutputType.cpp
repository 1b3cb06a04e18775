#include "OutputType.h"

#include "TranslatorFormats.h"
#include "TypeCode.h"

std::string TypeFromOutput(const std::string& output, bool force, std::optional<uint32>* outType)
{
	std::optional<uint32> named = output == "-" ? std::nullopt : TypeForExtension(output);
	if (!named)
		return "";
	if (!*outType) {
		*outType = named;
		return "";
	}
	// --to 0 asks for no type of its own (IN's bytes as they are). An
	// animated PNG is a PNG: --to apng writes OUT.png as well.
	bool pngFile = *named == B_PNG_FORMAT && **outType == B_APNG_FORMAT;
	if (**outType == *named || **outType == 0 || pngFile || force)
		return "";
	return "OUT '" + output + "' is named as " + TypeWord(*named) + " but --to asks for "
		+ TypeWord(**outType) + " (--force writes it all the same)";
}
