/*
 * Fills a roster from the add-ons asked for and puts its outcomes into words. LoadRoster adds the
 * add-ons, prints warnings to standard error and turns a failing status into one message.
 * DescribeRoute builds its sentence from the route's type codes and the file stems that
 * TranslatorStem looks up.
 */
#include "RosterOptions.h"

#include <cstdio>

#include "StatusName.h"
#include "TypeCode.h"

bool LoadRoster(const std::vector<std::string>& wanted, BTranslatorRoster* roster,
	std::string* error)
{
	translator_load_report report;
	auto warn = [&report]() {
		for (const std::string& warning : report.warnings)
			fprintf(stderr, "transkit: warning: %s\n", warning.c_str());
		// The one report serves every call below, so printed warnings are dropped here lest a
		// later name print them again.
		report.warnings.clear();
	};
	// B_NOT_ALLOWED: every add-on named there is loaded already, which
	// leaves the roster as wanted; nothing is said of it.
	if (wanted.empty()) {
		status_t status = roster->AddTranslators(nullptr, &report);
		warn();
		if (status != B_OK && status != B_NOT_ALLOWED) {
			*error = report.error + ": " + DescribeStatus(status);
			return false;
		}
	}
	for (const std::string& name : wanted) {
		// The first name that fails ends the loop; nothing here removes the add-ons loaded before
		// it.
		status_t status = roster->AddTranslatorNamed(name.c_str(), &report);
		warn();
		if (status != B_OK && status != B_NOT_ALLOWED) {
			*error = report.error + ": " + DescribeStatus(status);
			return false;
		}
	}
	if (roster->CountTranslators() == 0) {
		*error = "no add-ons found";
		return false;
	}
	return true;
}

std::string TranslatorStem(const BTranslatorRoster& roster, translator_id id)
{
	const char* stem = nullptr;
	if (roster.GetTranslatorFile(id, nullptr, &stem) != B_OK || stem == nullptr)
		return "";
	return stem;
}

std::string DescribeRoute(const BTranslatorRoster& roster, const translation_route& route,
	uint32 outType)
{
	auto step = [&](translator_id id, uint32 from, uint32 to) {
		return TranslatorStem(roster, id) + " ('" + TypeCodeText(from) + "' -> '" + TypeCodeText(to)
			+ "')";
	};
	// With writer 0 a single add-on did the whole route, so its step runs straight to outType and
	// route.through is not read.
	if (route.writer == 0) {
		return std::string(route.sourceType == outType ? "copied by " : "translated by ")
			+ step(route.reader, route.sourceType, outType);
	}
	return std::string(route.reencoded ? "re-encoded through bits (settings given): " : "")
		+ "read by " + step(route.reader, route.sourceType, route.through) + ", written by "
		+ step(route.writer, route.through, outType);
}
