// "Did you mean": the known name closest to one that was mistyped, for the
// hint of a usage error.
#ifndef NEAREST_NAME_H
#define NEAREST_NAME_H

#include <string>
#include <vector>

// The candidate given is most likely a slip for: the one it begins (when
// only one does), else the one fewest edits away (a letter added, dropped,
// changed, or two swapped), if few enough for a slip: one for a short
// name, two for a longer one. "" when none is that close.
std::string NearestName(const std::string& given, const std::vector<std::string>& candidates);

// " (did you mean WHAT?)" with the nearest candidate shown as prefix + name,
// or "" when none is close.
std::string DidYouMean(const std::string& given, const std::vector<std::string>& candidates,
	const std::string& prefix = "");

#endif
