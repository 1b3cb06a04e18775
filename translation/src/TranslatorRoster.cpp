#include "TranslatorRoster.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <errno.h>
#include <mutex>
#include <shared_mutex>

#include "AddOn.h"
#include "AddOnPlaces.h"
#include "SandboxSession.h"
#include "SpoolIO.h"
#include "TranslatorExtensions.h"

namespace {

// Ranks a refusal: higher is more telling.
int RefusalRank(status_t status)
{
	if (status == B_NO_TRANSLATOR)
		return 0;
	if (status == B_ILLEGAL_DATA)
		return 1;
	return 2;
}

using AddOnList = std::vector<std::unique_ptr<AddOn>>;

// Loads the add-on file, or every .so file of the directory, at path into
// loaded. A file of a directory that is no translator, and a place that
// other users may write to, are passed over with a warning; a file named by
// itself that cannot be loaded fails, with report->error set.
bool LoadPath(const std::string& path, AddOnList* loaded, translator_load_report* report,
	bool inDirectory = false)
{
	if (std::string reason = Untrusted(path); !reason.empty()) {
		report->warnings.push_back(reason + " (skipped)");
		return true;
	}
	if (IsDirectory(path)) {
		std::vector<std::string> files;
		if (!AddOnFiles(path, &files)) {
			report->error = "cannot read add-on directory " + path;
			return false;
		}
		for (const std::string& file : files) {
			if (!LoadPath(file, loaded, report, true))
				return false;
		}
		return true;
	}
	auto addOn = std::make_unique<AddOn>();
	std::string error;
	if (!addOn->Load(path, &error)) {
		if (!inDirectory) {
			report->error = error;
			return false;
		}
		report->warnings.push_back(error + " (skipped)");
		return true;
	}
	loaded->push_back(std::move(addOn));
	return true;
}

// An add-on that accepted a stream, with what it said.
struct Acceptance {
	const AddOn* addOn;
	translator_info info;
};

// Orders by quality x capability, best first, keeping the order among equals.
void BestFirst(std::vector<Acceptance>* accepted)
{
	std::stable_sort(accepted->begin(), accepted->end(),
		[](const Acceptance& a, const Acceptance& b) {
			return a.info.quality * a.info.capability > b.info.quality * b.info.capability;
		});
}

// Loads the add-on file or directory a caller named; nothing there is
// B_ENTRY_NOT_FOUND, a failure to load B_ERROR, with report->error set.
status_t LoadNamedPath(const std::string& path, AddOnList* loaded, translator_load_report* report)
{
	if (!Exists(path)) {
		report->error = "no add-on at " + path;
		return B_ENTRY_NOT_FOUND;
	}
	return LoadPath(path, loaded, report) ? B_OK : B_ERROR;
}

// The hints as an add-on's format hint, in storage; null without hints.
const translation_format* HintFormat(uint32 hintType, const char* hintMIME,
	translation_format* storage)
{
	if (hintType == 0 && hintMIME == nullptr)
		return nullptr;
	storage->type = hintType;
	if (hintMIME != nullptr)
		strncpy(storage->MIME, hintMIME, sizeof(storage->MIME) - 1);
	return storage;
}

off_t StartOf(BPositionIO* source)
{
	off_t start = source->Position();
	return start < 0 ? 0 : start;
}

}  // namespace

struct BTranslatorRoster::Data {
	mutable std::shared_mutex lock;
	AddOnList addOns;  // an add-on's id is its index + 1
	std::atomic<bool> sandboxed{false};
	mutable SandboxPool pool;

	// The sandbox of one call, or null when the add-ons run in this
	// process. Called with the lock held.
	std::unique_ptr<SandboxSession> Session() const
	{
		if (!sandboxed.load())
			return nullptr;
		return std::make_unique<SandboxSession>(&pool, Paths());
	}

	// The add-ons' files, in the order of their ids. Called with the lock
	// held.
	std::vector<std::string> Paths() const
	{
		std::vector<std::string> paths;
		for (const auto& addOn : addOns)
			paths.push_back(addOn->Path());
		return paths;
	}

	// The add-on's Translate, in the session's worker when there is one;
	// keep leaves what it writes there (see SandboxSession).
	status_t TranslateOne(SandboxSession* session, const AddOn* addOn, BPositionIO* source,
		const translator_info* info, BMessage* extension, uint32 outType, BPositionIO* destination,
		bool keep = false, uint32 thenType = 0) const
	{
		if (session == nullptr)
			return addOn->Translate(source, info, extension, outType, destination);
		return session->Translate(size_t(IdOf(addOn) - 1), source, info, extension, outType,
			destination, keep, thenType);
	}

	// Called with the lock held.
	const AddOn* Find(translator_id id) const
	{
		if (id <= 0 || size_t(id) > addOns.size())
			return nullptr;
		return addOns[id - 1].get();
	}

	translator_id IdOf(const AddOn* addOn) const
	{
		for (size_t i = 0; i < addOns.size(); i++) {
			if (addOns[i].get() == addOn)
				return translator_id(i + 1);
		}
		return 0;
	}

	// Adds the loaded add-ons, each unless its file is loaded already (or
	// earlier in the same list); those are dropped and their paths noted in
	// report. Checked under the lock, so two threads adding one file add it
	// once. Returns how many were added.
	size_t Commit(AddOnList* loaded, translator_load_report* report)
	{
		std::unique_lock guard(lock);
		size_t added = 0;
		for (auto& addOn : *loaded) {
			bool known = std::any_of(addOns.begin(), addOns.end(),
				[&](const std::unique_ptr<AddOn>& held) { return held->SameFile(*addOn); });
			if (known) {
				report->alreadyLoaded.push_back(addOn->Path());
				continue;
			}
			addOns.push_back(std::move(addOn));
			added++;
		}
		loaded->clear();
		return added;
	}

	// The status of a load that found add-ons and committed them: B_OK
	// unless every one was loaded already (see AddTranslators).
	status_t CommitAll(AddOnList* loaded, const std::string& what, translator_load_report* report)
	{
		if (loaded->empty())
			return B_OK;
		size_t known = report->alreadyLoaded.size();
		size_t added = Commit(loaded, report);
		if (added > 0)
			return B_OK;
		report->error = report->alreadyLoaded.size() == known + 1
			? "add-on " + report->alreadyLoaded.back() + " is already loaded"
			: "the add-ons of " + what + " are already loaded";
		return B_NOT_ALLOWED;
	}

	// Every add-on that accepts source, best quality x capability first, the
	// first loaded first among equals; with none, the most telling refusal.
	// Called with the lock held.
	//
	// Each add-on gets its own copy of extension, so what one adds (details,
	// the limit it met) is not mixed with what another adds; extension then
	// becomes the copy of the best, or of the add-on whose refusal is
	// returned.
	status_t Accepting(SandboxSession* session, BPositionIO* source, BMessage* extension,
		uint32 hintType, const char* hintMIME, uint32 wantType,
		std::vector<Acceptance>* accepted) const
	{
		off_t start = StartOf(source);
		status_t refusal = B_NO_TRANSLATOR;
		std::vector<BMessage> answers(extension != nullptr ? addOns.size() : 0);
		size_t refuser = addOns.size();
		// Sandboxed, the worker asks them all in one call.
		std::vector<status_t> statuses;
		std::vector<translator_info> infos;
		if (session != nullptr) {
			translation_format hint{};
			source->Seek(start, SEEK_SET);
			session->IdentifyAll(source, HintFormat(hintType, hintMIME, &hint), extension, wantType,
				&statuses, &infos, extension != nullptr ? &answers : nullptr);
		}
		for (size_t i = 0; i < addOns.size(); i++) {
			translator_info info{};
			status_t status;
			if (session != nullptr) {
				status = statuses[i];
				info = infos[i];
				if (status == B_OK)
					info.translator = translator_id(i + 1);
			} else {
				BMessage* answer = nullptr;
				if (extension != nullptr) {
					answers[i] = *extension;
					answer = &answers[i];
				}
				status = IdentifyOne(nullptr, i, source, start, answer, hintType, hintMIME,
					wantType, &info);
			}
			if (status == B_OK) {
				accepted->push_back({addOns[i].get(), info});
			} else if (RefusalRank(status) > RefusalRank(refusal)) {
				refusal = status;
				refuser = i;
			}
		}
		source->Seek(start, SEEK_SET);
		BestFirst(accepted);
		if (extension != nullptr) {
			if (!accepted->empty())
				*extension = answers[size_t(accepted->front().info.translator - 1)];
			else if (refuser < addOns.size())
				*extension = answers[refuser];
		}
		return accepted->empty() ? refusal : B_OK;
	}

	// Asks the add-on at index about source from start, with the hints as
	// its format hint; fills info, translator included, when it accepts.
	// Leaves source wherever the add-on left it.
	status_t IdentifyOne(SandboxSession* session, size_t index, BPositionIO* source, off_t start,
		BMessage* extension, uint32 hintType, const char* hintMIME, uint32 wantType,
		translator_info* info) const
	{
		translation_format hint{};
		const translation_format* hintFormat = HintFormat(hintType, hintMIME, &hint);
		source->Seek(start, SEEK_SET);
		*info = translator_info{};
		status_t status = session != nullptr
			? session->Identify(index, source, hintFormat, extension, info, wantType)
			: addOns[index]->Identify(source, hintFormat, extension, info, wantType);
		if (status == B_OK)
			info->translator = translator_id(index + 1);
		return status;
	}

	// One of the add-on's format tables: its first row and the number of
	// rows. Takes the lock.
	status_t Formats(translator_id id,
		std::vector<const translation_format*> (AddOn::*table)() const,
		const translation_format** outFormats, int32* outCount) const
	{
		if (outFormats == nullptr || outCount == nullptr)
			return B_BAD_VALUE;
		std::shared_lock guard(lock);
		const AddOn* addOn = Find(id);
		if (addOn == nullptr)
			return B_NO_TRANSLATOR;
		std::vector<const translation_format*> rows = (addOn->*table)();
		*outFormats = rows.empty() ? nullptr : rows.front();
		*outCount = int32(rows.size());
		return B_OK;
	}

	// Translate with a route, the source identified with the hints when no
	// info is given. Takes the lock.
	status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
		BPositionIO* destination, uint32 wantOutType, uint32 hintType, const char* hintMIME,
		uint32 flags, translation_route* outRoute) const;

	// Whether type is written only as an animation: some add-on publishes it
	// as an output format and every such row is of the animated bitmap
	// group (an animated PNG); such a type is reached through 'kmed'.
	bool AnimatedOnly(uint32 type) const
	{
		bool found = false;
		for (const auto& addOn : addOns) {
			for (const translation_format* row : addOn->OutputFormats()) {
				if (row->type != type)
					continue;
				if (row->group != B_TRANSLATOR_ANIMATED_BITMAP)
					return false;
				found = true;
			}
		}
		return found;
	}

	// Two steps through the animated bitmap stream, for an animated type:
	// the best reader that makes one, then the best writer of the wanted
	// type that reads it. The frames between the two are whole pictures
	// (B_TRANSLATOR_EXT_COMPOSED), so nothing of the reader's disposal or
	// blending is lost on the way. When no add-on makes such a stream of the
	// source (a still image), *noReader is set, the settings are left as
	// they came, and the caller goes on through the bitmap stream.
	status_t ThroughAnimation(SandboxSession* session, BPositionIO* source, off_t start,
		BMessage* ioExtension, BPositionIO* destination, uint32 wantOutType, uint32 hintType,
		const char* hintMIME, const std::vector<Acceptance>* given, translation_route* route,
		bool* noReader) const;

	// Whether the add-on writes type from an animated bitmap stream, by its
	// tables: an add-on that publishes output rows of the animated group
	// (an animated PNG) writes from one only the types of those rows, its
	// other outputs being still images; any other add-on that reads the
	// stream writes each of its types from it.
	static bool WritesAsAnimation(const AddOn& addOn, uint32 type)
	{
		bool animatedRows = false;
		for (const translation_format* row : addOn.OutputFormats()) {
			if (row->group != B_TRANSLATOR_ANIMATED_BITMAP)
				continue;
			animatedRows = true;
			if (row->type == type)
				return true;
		}
		return !animatedRows;
	}

	// The add-on that lists inType among its input formats and writes
	// outType, by the quality x capability of its inType row (from an
	// animated bitmap stream, as WritesAsAnimation says).
	const AddOn* ByTables(uint32 inType, uint32 outType) const
	{
		const AddOn* best = nullptr;
		float bestScore = -1;
		for (const auto& addOn : addOns) {
			const translation_format* row = addOn->InputRow(inType);
			if (row == nullptr || !addOn->Writes(inType, outType))
				continue;
			if (inType == B_TRANSLATOR_ANIMATED_BITMAP && !WritesAsAnimation(*addOn, outType))
				continue;
			float score = row->quality * row->capability;
			if (score > bestScore) {
				bestScore = score;
				best = addOn.get();
			}
		}
		return best;
	}
};

status_t BTranslatorRoster::Data::Translate(BPositionIO* source, const translator_info* info,
	BMessage* ioExtension, BPositionIO* destination, uint32 wantOutType, uint32 hintType,
	const char* hintMIME, uint32 flags, translation_route* outRoute) const
{
	if (source == nullptr || destination == nullptr)
		return B_BAD_VALUE;
	translation_route ignoredRoute;
	translation_route* route = outRoute != nullptr ? outRoute : &ignoredRoute;
	*route = translation_route{};

	std::shared_lock guard(lock);
	std::unique_ptr<SandboxSession> session = Session();
	off_t start = StartOf(source);
	std::vector<Acceptance> accepted;
	status_t identified = B_OK;
	if (info == nullptr) {
		identified = Accepting(session.get(), source, ioExtension, hintType, hintMIME, wantOutType,
			&accepted);
	} else if (info->translator != 0) {
		const AddOn* addOn = Find(info->translator);
		if (addOn == nullptr)
			return B_NO_TRANSLATOR;
		accepted.push_back({addOn, *info});
	} else {
		// Chosen by the tables: every add-on that lists the type among its
		// input formats, by the quality x capability of that row.
		for (size_t i = 0; i < addOns.size(); i++) {
			const translation_format* row = addOns[i]->InputRow(info->type);
			if (row == nullptr)
				continue;
			accepted.push_back({addOns[i].get(), *info});
			accepted.back().info.translator = translator_id(i + 1);
			accepted.back().info.quality = row->quality;
			accepted.back().info.capability = row->capability;
		}
		if (accepted.empty())
			return B_NO_TRANSLATOR;
		BestFirst(&accepted);
	}

	// One step: the first (best) that writes the wanted type from what it
	// read, its copy included, unless a re-encoding is asked for.
	bool reencode = (flags & B_TRANSLATE_REENCODE) != 0 && !accepted.empty()
		&& accepted.front().info.type == wantOutType && wantOutType != B_TRANSLATOR_BITMAP;
	if (!reencode) {
		for (const Acceptance& one : accepted) {
			if (one.addOn->Writes(one.info.type, wantOutType)) {
				route->reader = one.info.translator;
				route->sourceType = one.info.type;
				source->Seek(start, SEEK_SET);
				return TranslateOne(session.get(), one.addOn, source, &one.info, ioExtension,
					wantOutType, destination);
			}
		}
	}

	if (AnimatedOnly(wantOutType)) {
		bool noReader = false;
		status_t status
			= ThroughAnimation(session.get(), source, start, ioExtension, destination, wantOutType,
				hintType, hintMIME, info != nullptr ? &accepted : nullptr, route, &noReader);
		if (!noReader)
			return status;
	}

	// Two steps through the bitmap stream: the best reader that makes one,
	// then the best writer of the wanted type that reads it. An add-on may
	// refuse a source for a type it does not write, so the readers are
	// asked again for a bitmap stream.
	std::vector<Acceptance> readers;
	if (info == nullptr) {
		status_t status = Accepting(session.get(), source, ioExtension, hintType, hintMIME,
			B_TRANSLATOR_BITMAP, &readers);
		if (status != B_OK)
			return RefusalRank(identified) > RefusalRank(status) ? identified : status;
	} else {
		readers = accepted;
	}
	const Acceptance* reader = nullptr;
	for (const Acceptance& one : readers) {
		if (one.info.type != B_TRANSLATOR_BITMAP
			&& one.addOn->Writes(one.info.type, B_TRANSLATOR_BITMAP)) {
			reader = &one;
			break;
		}
	}
	if (reader == nullptr)
		return identified != B_OK ? identified : B_NO_TRANSLATOR;
	// The bitmap between the two: a large one goes to a temporary file, as
	// the reader already holds its canvas in memory.
	BSpoolIO bits;
	source->Seek(start, SEEK_SET);
	// Sandboxed, the bitmap stays in the worker for the writer, which the
	// worker then looks for in the same call (the Accepting below).
	status_t status = TranslateOne(session.get(), reader->addOn, source, &reader->info, ioExtension,
		B_TRANSLATOR_BITMAP, &bits, true, wantOutType);
	if (status != B_OK) {
		// The reader reports the temporary file's failure as its own.
		route->spoolStatus = bits.SpoolError();
		return status;
	}

	std::vector<Acceptance> writers;
	bits.Seek(0, SEEK_SET);
	status = Accepting(session.get(), &bits, ioExtension, 0, nullptr, wantOutType, &writers);
	if (status != B_OK)
		return status;
	for (const Acceptance& writer : writers) {
		if (writer.info.type == wantOutType || !writer.addOn->Writes(writer.info.type, wantOutType))
			continue;
		route->reader = reader->info.translator;
		route->sourceType = reader->info.type;
		route->writer = writer.info.translator;
		route->through = B_TRANSLATOR_BITMAP;
		route->reencoded = reencode;
		bits.Seek(0, SEEK_SET);
		return TranslateOne(session.get(), writer.addOn, &bits, &writer.info, ioExtension,
			wantOutType, destination);
	}
	return B_NO_TRANSLATOR;
}

status_t BTranslatorRoster::Data::ThroughAnimation(SandboxSession* session, BPositionIO* source,
	off_t start, BMessage* ioExtension, BPositionIO* destination, uint32 wantOutType,
	uint32 hintType, const char* hintMIME, const std::vector<Acceptance>* given,
	translation_route* route, bool* noReader) const
{
	BMessage local;
	BMessage* settings = ioExtension != nullptr ? ioExtension : &local;
	const BMessage before = *settings;
	settings->RemoveName(B_TRANSLATOR_EXT_COMPOSED);
	settings->AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	// The readers the caller named, else those that make the stream.
	std::vector<Acceptance> readers;
	status_t status = B_OK;
	if (given != nullptr) {
		readers = *given;
	} else {
		source->Seek(start, SEEK_SET);
		status = Accepting(session, source, settings, hintType, hintMIME,
			B_TRANSLATOR_ANIMATED_BITMAP, &readers);
	}
	const Acceptance* reader = nullptr;
	for (const Acceptance& one : readers) {
		if (one.info.type != B_TRANSLATOR_ANIMATED_BITMAP
			&& one.addOn->Writes(one.info.type, B_TRANSLATOR_ANIMATED_BITMAP)) {
			reader = &one;
			break;
		}
	}
	if (reader == nullptr) {
		*settings = before;
		*noReader = true;
		return B_NO_TRANSLATOR;
	}
	// Accepting gave the settings the reader's answer: composing is asked
	// for again.
	settings->RemoveName(B_TRANSLATOR_EXT_COMPOSED);
	settings->AddBool(B_TRANSLATOR_EXT_COMPOSED, true);
	BSpoolIO frames;
	source->Seek(start, SEEK_SET);
	status = TranslateOne(session, reader->addOn, source, &reader->info, settings,
		B_TRANSLATOR_ANIMATED_BITMAP, &frames);
	if (status != B_OK) {
		route->spoolStatus = frames.SpoolError();
		return status;
	}
	std::vector<Acceptance> writers;
	frames.Seek(0, SEEK_SET);
	BMessage asked = *settings;
	if (status = Accepting(session, &frames, &asked, 0, nullptr, wantOutType, &writers);
		status != B_OK)
		return status;
	for (const Acceptance& writer : writers) {
		if (writer.info.type == wantOutType || !writer.addOn->Writes(writer.info.type, wantOutType))
			continue;
		route->reader = reader->info.translator;
		route->sourceType = reader->info.type;
		route->writer = writer.info.translator;
		route->through = B_TRANSLATOR_ANIMATED_BITMAP;
		frames.Seek(0, SEEK_SET);
		return TranslateOne(session, writer.addOn, &frames, &writer.info, settings, wantOutType,
			destination);
	}
	return B_NO_TRANSLATOR;
}

BTranslatorRoster::BTranslatorRoster() :
	fData(std::make_unique<Data>())
{
}

BTranslatorRoster::~BTranslatorRoster() = default;

BTranslatorRoster* BTranslatorRoster::Default()
{
	static BTranslatorRoster* sDefault = [] {
		auto* roster = new BTranslatorRoster;
		roster->AddTranslators(nullptr);
		return roster;
	}();
	return sDefault;
}

status_t BTranslatorRoster::AddTranslators(const char* path)
{
	translator_load_report report;
	status_t status = AddTranslators(path, &report);
	const char* program = program_invocation_short_name;
	for (const std::string& warning : report.warnings)
		fprintf(stderr, "%s: warning: %s\n", program, warning.c_str());
	// Add-ons already loaded are no failure of the roster: nothing to say.
	if (status != B_OK && status != B_NOT_ALLOWED)
		fprintf(stderr, "%s: %s\n", program, report.error.c_str());
	return status;
}

status_t BTranslatorRoster::AddTranslators(const char* path, translator_load_report* report)
{
	translator_load_report ignored;
	if (report == nullptr)
		report = &ignored;
	std::vector<std::string> paths = path == nullptr ? DefaultPlaces() : SplitColons(path);
	AddOnList loaded;
	for (const std::string& entry : paths) {
		if (status_t status = LoadNamedPath(entry, &loaded, report); status != B_OK)
			return status;
	}
	return fData->CommitAll(&loaded, path == nullptr ? std::string("the default places") : path,
		report);
}

status_t BTranslatorRoster::AddTranslatorNamed(const char* nameOrPath,
	translator_load_report* report)
{
	translator_load_report ignored;
	if (report == nullptr)
		report = &ignored;
	std::string name = nameOrPath != nullptr ? nameOrPath : "";
	AddOnList loaded;
	if (name.find('/') != std::string::npos) {
		status_t status = LoadNamedPath(name, &loaded, report);
		if (status == B_OK)
			status = fData->CommitAll(&loaded, name, report);
		return status;
	}

	// A bare name is only looked up where add-ons come from without options,
	// never in the current directory: the entries of TRANSKIT_ADDONS, then
	// the default directory. A file whose stem (or file name) is the name
	// wins at once; else the add-ons of the place are loaded and their
	// published names compared, in any case.
	std::vector<std::string> places = ListedPlaces().value_or(std::vector<std::string>());
	places.push_back(DefaultDirectory());
	for (const std::string& place : places) {
		if (!Exists(place))
			continue;
		if (std::string reason = Untrusted(place); !reason.empty()) {
			report->warnings.push_back(reason + " (skipped)");
			continue;
		}
		std::vector<std::string> files;
		if (IsDirectory(place))
			AddOnFiles(place, &files);
		else
			files.push_back(place);
		for (const std::string& file : files) {
			if (NamesFile(name, file)) {
				if (!LoadPath(file, &loaded, report))
					return B_ERROR;
				if (loaded.empty())
					continue;
				return fData->CommitAll(&loaded, name, report);
			}
		}
		AddOnList candidates;
		translator_load_report candidateReport;
		bool read = LoadPath(place, &candidates, &candidateReport, true);
		for (const std::string& warning : candidateReport.warnings)
			report->warnings.push_back(warning);
		if (!read)
			continue;
		for (auto& candidate : candidates) {
			if (candidate->Matches(name)) {
				loaded.push_back(std::move(candidate));
				return fData->CommitAll(&loaded, name, report);
			}
		}
	}
	report->error = "no add-on named " + name;
	return B_NAME_NOT_FOUND;
}

int32 BTranslatorRoster::CountTranslators() const
{
	std::shared_lock guard(fData->lock);
	return int32(fData->addOns.size());
}

status_t BTranslatorRoster::GetAllTranslators(translator_id** outList, int32* outCount) const
{
	if (outList == nullptr || outCount == nullptr)
		return B_BAD_VALUE;
	std::shared_lock guard(fData->lock);
	int32 count = int32(fData->addOns.size());
	translator_id* list = new (std::nothrow) translator_id[count > 0 ? count : 1];
	if (list == nullptr)
		return B_NO_MEMORY;
	for (int32 i = 0; i < count; i++)
		list[i] = i + 1;
	*outList = list;
	*outCount = count;
	return B_OK;
}

status_t BTranslatorRoster::GetTranslatorInfo(translator_id id, const char** outName,
	const char** outInfo, int32* outVersion) const
{
	std::shared_lock guard(fData->lock);
	const AddOn* addOn = fData->Find(id);
	if (addOn == nullptr)
		return B_NO_TRANSLATOR;
	if (outName != nullptr)
		*outName = addOn->Name();
	if (outInfo != nullptr)
		*outInfo = addOn->Info();
	if (outVersion != nullptr)
		*outVersion = addOn->Version();
	return B_OK;
}

status_t BTranslatorRoster::GetTranslatorFile(translator_id id, const char** outPath,
	const char** outStem) const
{
	std::shared_lock guard(fData->lock);
	const AddOn* addOn = fData->Find(id);
	if (addOn == nullptr)
		return B_NO_TRANSLATOR;
	if (outPath != nullptr)
		*outPath = addOn->Path().c_str();
	if (outStem != nullptr)
		*outStem = addOn->Stem().c_str();
	return B_OK;
}

status_t BTranslatorRoster::GetInputFormats(translator_id id, const translation_format** outFormats,
	int32* outCount) const
{
	return fData->Formats(id, &AddOn::InputFormats, outFormats, outCount);
}

status_t BTranslatorRoster::GetOutputFormats(translator_id id,
	const translation_format** outFormats, int32* outCount) const
{
	return fData->Formats(id, &AddOn::OutputFormats, outFormats, outCount);
}

status_t BTranslatorRoster::Identify(BPositionIO* source, BMessage* ioExtension,
	translator_info* outInfo, uint32 hintType, const char* hintMIME, uint32 wantType) const
{
	if (source == nullptr || outInfo == nullptr)
		return B_BAD_VALUE;
	std::shared_lock guard(fData->lock);
	std::unique_ptr<SandboxSession> session = fData->Session();
	std::vector<Acceptance> accepted;
	status_t status = fData->Accepting(session.get(), source, ioExtension, hintType, hintMIME,
		wantType, &accepted);
	if (status == B_OK)
		*outInfo = accepted.front().info;
	return status;
}

status_t BTranslatorRoster::Identify(translator_id id, BPositionIO* source, BMessage* ioExtension,
	translator_info* outInfo, uint32 hintType, const char* hintMIME, uint32 wantType) const
{
	if (source == nullptr || outInfo == nullptr)
		return B_BAD_VALUE;
	std::shared_lock guard(fData->lock);
	if (fData->Find(id) == nullptr)
		return B_NO_TRANSLATOR;
	off_t start = StartOf(source);
	translator_info info{};
	std::unique_ptr<SandboxSession> session = fData->Session();
	status_t status = fData->IdentifyOne(session.get(), size_t(id - 1), source, start, ioExtension,
		hintType, hintMIME, wantType, &info);
	source->Seek(start, SEEK_SET);
	if (status == B_OK)
		*outInfo = info;
	return status;
}

status_t BTranslatorRoster::GetTranslators(BPositionIO* source, BMessage* ioExtension,
	translator_info** outInfo, int32* outCount, uint32 hintType, const char* hintMIME,
	uint32 wantType) const
{
	if (source == nullptr || outInfo == nullptr || outCount == nullptr)
		return B_BAD_VALUE;
	*outInfo = nullptr;
	*outCount = 0;
	std::shared_lock guard(fData->lock);
	std::unique_ptr<SandboxSession> session = fData->Session();
	std::vector<Acceptance> accepted;
	status_t status = fData->Accepting(session.get(), source, ioExtension, hintType, hintMIME,
		wantType, &accepted);
	if (status != B_OK)
		return status;
	translator_info* list = new (std::nothrow) translator_info[accepted.size()];
	if (list == nullptr)
		return B_NO_MEMORY;
	for (size_t i = 0; i < accepted.size(); i++)
		list[i] = accepted[i].info;
	*outInfo = list;
	*outCount = int32(accepted.size());
	return B_OK;
}

status_t BTranslatorRoster::FindTranslator(uint32 inType, uint32 outType,
	translator_info* outInfo) const
{
	if (outInfo == nullptr)
		return B_BAD_VALUE;
	std::shared_lock guard(fData->lock);
	const AddOn* addOn = fData->ByTables(inType, outType);
	if (addOn == nullptr)
		return B_NO_TRANSLATOR;
	*outInfo = translator_info{};
	outInfo->type = inType;
	outInfo->translator = fData->IdOf(addOn);
	if (const translation_format* row = addOn->InputRow(inType); row != nullptr) {
		outInfo->group = row->group;
		outInfo->quality = row->quality;
		outInfo->capability = row->capability;
		memcpy(outInfo->name, row->name, sizeof(outInfo->name));
		memcpy(outInfo->MIME, row->MIME, sizeof(outInfo->MIME));
	}
	return B_OK;
}

status_t BTranslatorRoster::Translate(BPositionIO* source, const translator_info* info,
	BMessage* ioExtension, BPositionIO* destination, uint32 wantOutType, uint32 hintType,
	const char* hintMIME) const
{
	return fData->Translate(source, info, ioExtension, destination, wantOutType, hintType, hintMIME,
		0, nullptr);
}

status_t BTranslatorRoster::Translate(translator_id id, BPositionIO* source, BMessage* ioExtension,
	BPositionIO* destination, uint32 wantOutType) const
{
	if (source == nullptr)
		return B_BAD_VALUE;
	translator_info info{};
	if (status_t status = Identify(id, source, ioExtension, &info, 0, nullptr, wantOutType);
		status != B_OK)
		return status;
	return TranslateRouted(source, &info, ioExtension, destination, wantOutType, 0, nullptr);
}

status_t BTranslatorRoster::TranslateRouted(BPositionIO* source, const translator_info* info,
	BMessage* ioExtension, BPositionIO* destination, uint32 wantOutType, uint32 flags,
	translation_route* outRoute) const
{
	return fData->Translate(source, info, ioExtension, destination, wantOutType, 0, nullptr, flags,
		outRoute);
}

status_t BTranslatorRoster::MakeConfigurationView(translator_id id, BMessage* ioExtension,
	BView** outView, BRect* outExtent) const
{
	if (outView == nullptr || outExtent == nullptr)
		return B_BAD_VALUE;
	std::shared_lock guard(fData->lock);
	const AddOn* addOn = fData->Find(id);
	if (addOn == nullptr)
		return B_NO_TRANSLATOR;
	*outView = nullptr;
	return addOn->MakeConfig(ioExtension, outView, outExtent);
}

status_t BTranslatorRoster::GetConfigurationMessage(translator_id id, BMessage* ioExtension) const
{
	if (ioExtension == nullptr)
		return B_BAD_VALUE;
	std::shared_lock guard(fData->lock);
	const AddOn* addOn = fData->Find(id);
	if (addOn == nullptr)
		return B_NO_TRANSLATOR;
	if (std::unique_ptr<SandboxSession> session = fData->Session(); session != nullptr)
		return session->GetConfigMessage(size_t(id - 1), ioExtension);
	return addOn->GetConfigMessage(ioExtension);
}

void BTranslatorRoster::SetSandboxed(bool sandboxed, const sandbox_limits& limits)
{
	fData->pool.SetLimits(limits);
	fData->sandboxed.store(sandboxed);
	if (sandboxed) {
		// The fork server and the first worker start now, while the caller
		// goes on to open its files.
		std::shared_lock guard(fData->lock);
		fData->pool.Prepare(fData->Paths());
	}
}

bool BTranslatorRoster::IsSandboxed() const
{
	return fData->sandboxed.load();
}
