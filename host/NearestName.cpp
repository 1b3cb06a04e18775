/*
 * Guesses which known name a mistyped one stands for, in two passes over the candidates. The first
 * looks for a single longer candidate that the text begins; when none or several do, the second
 * compares edit distances. An empty string means no guess, and the message built from it is then
 * empty too.
 */
#include "NearestName.h"

#include <algorithm>

namespace {

// Edits from a to b: insertions, deletions, substitutions and swaps of two
// neighbouring letters, each counting one.
size_t EditDistance(const std::string& a, const std::string& b)
{
	// d[i][j] is the distance between the first i letters of a and the first j of b.
	std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
	for (size_t i = 0; i <= a.size(); i++)
		d[i][0] = i;
	for (size_t j = 0; j <= b.size(); j++)
		d[0][j] = j;
	for (size_t i = 1; i <= a.size(); i++) {
		for (size_t j = 1; j <= b.size(); j++) {
			size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
			d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
			if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
				d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
		}
	}
	return d[a.size()][b.size()];
}

}  // namespace

std::string NearestName(const std::string& given, const std::vector<std::string>& candidates)
{
	if (given.empty())
		return "";
	std::string begun;
	size_t begins = 0;
	for (const std::string& candidate : candidates) {
		if (candidate.size() > given.size() && candidate.compare(0, given.size(), given) == 0) {
			begun = candidate;
			begins++;
		}
	}
	if (begins == 1)
		return begun;
	// A name typed by hand is short: the distances are cheap to find.
	const size_t allowed = given.size() <= 4 ? 1 : 2;
	std::string nearest;
	// Starting one past the limit lets the one strict comparison below both enforce it and keep
	// the earliest of equally near candidates.
	size_t best = allowed + 1;
	for (const std::string& candidate : candidates) {
		// Each edit changes the length by at most one, so such a candidate cannot be near enough.
		if (candidate.size() > given.size() + allowed || given.size() > candidate.size() + allowed)
			continue;
		size_t distance = EditDistance(given, candidate);
		if (distance < best) {
			best = distance;
			nearest = candidate;
		}
	}
	return nearest;
}

std::string DidYouMean(const std::string& given, const std::vector<std::string>& candidates,
	const std::string& prefix)
{
	std::string nearest = NearestName(given, candidates);
	return nearest.empty() ? "" : " (did you mean " + prefix + nearest + "?)";
}
