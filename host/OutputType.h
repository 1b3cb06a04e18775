// The type an OUT is written as: --to, or the type OUT's extension names.
#ifndef OUTPUT_TYPE_H
#define OUTPUT_TYPE_H

#include <optional>
#include <string>

#include "SupportDefs.h"

// Without --to (*outType empty) the extension of OUT names the type; with
// it, an extension that names another type is a slip (the wrong OUT, or the
// wrong --to) unless force says it is meant; --to 0 names no type that an
// extension could contradict. OUT "-" and an OUT without a known extension
// leave *outType as it is. Returns a problem for the usage
// message, or "".
std::string TypeFromOutput(const std::string& output, bool force, std::optional<uint32>* outType);

#endif
