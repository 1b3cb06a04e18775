// transkit convert: many files at once, on every core, each translated
// exactly as `transkit translate` would translate it.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "Commands.h"
#include "CommitQueue.h"
#include "ConvertInputs.h"
#include "ConvertProgress.h"
#include "ConvertReport.h"
#include "ConvertShare.h"
#include "ExtensionArgs.h"
#include "FileTranslation.h"
#include "HostStreams.h"
#include "Json.h"
#include "LimitOptions.h"
#include "MemoryBudget.h"
#include "OpenFileLimit.h"
#include "OptionParser.h"
#include "OutputNames.h"
#include "PeakEstimate.h"
#include "ReportClash.h"
#include "RosterOptions.h"
#include "SettingsVocabulary.h"
#include "StatusName.h"
#include "TemporaryNames.h"
#include "TypeCode.h"
#include "WorkPool.h"

namespace {

const std::vector<OptionDefinition> kOptions = {
	{.name = "to",
		.shortName = 't',
		.value = OptionValue::kText,
		.help = "  --to TYPE          wanted type: a four-character code or bits, gif, xpm, kmed,\n"
				"                     png, apng, webp, jpeg (jpg); outputs are named with its\n"
				"                     extension (.png, .gif, .xpm, .bits, .kmed, .webp, .jpeg;\n"
				"                     .png for apng)\n"},
	{.name = "output",
		.shortName = 'o',
		.value = OptionValue::kPath,
		.help = "  -o, --output DIR   write outputs under DIR, mirroring the inputs' relative\n"
				"                     paths (default: beside each input)\n"},
	{.name = "recursive",
		.shortName = 'r',
		.help = "  -r, --recursive    take the image files of subdirectories too (.gif .xpm .png\n"
				"                     .bits .kmed .apng .webp .jpg .jpeg; hidden files are\n"
				"                     passed over)\n"},
	{.name = "from-list",
		.value = OptionValue::kPath,
		.help = "  --from-list FILE   read more input names from FILE ('-' standard input),\n"
				"                     NUL-separated (find -print0) or one per line; INPUT '-'\n"
				"                     is --from-list -\n"},
	{.name = "jobs",
		.shortName = 'j',
		.value = OptionValue::kNumber,
		.number = {NumberKind::kCount, 1, 4096},
		.help = "  -j, --jobs N       translations at once, each on one thread (default: the\n"
				"                     cores this process may use)\n"},
	{.name = "max-memory",
		.value = OptionValue::kNumber,
		.number = {NumberKind::kByteSize, 1, INT64_MAX},
		.help = "  --max-memory SIZE  the memory running translations may take together, each\n"
				"                     estimated before it starts (bytes, or with K, M, G, T;\n"
				"                     default half of physical memory); one larger runs alone\n"},
	{.name = "skip-existing",
		.help = "  --skip-existing    pass over an input whose output exists and is not older\n"},
	{.name = "keep-going", .help = "  --keep-going       go on after a failure (the default)\n"},
	{.name = "fail-fast",
		.help = "  --fail-fast        stop handing out files at the first failure\n"},
	{.name = "progress",
		.help = "  --progress         not on a terminal: a JSON line per finished file on\n"
				"                     standard error (on a terminal a progress line is shown)\n"},
	{.name = "report",
		.value = OptionValue::kPath,
		.help = "  --report FILE      write a JSON report: one entry per input\n"},
	{.name = "shard",
		.value = OptionValue::kText,
		.help
		= "  --shard K/N        take only the K-th of N deterministic shares of the inputs\n"},
	{.name = "share",
		.value = OptionValue::kPath,
		.help = "  --share FILE       with --shard K/N: take the shard's inputs and outputs from\n"
				"                     FILE, the lines --dry-run --shard K/N printed for the same\n"
				"                     arguments, instead of listing every INPUT again\n"},
	{.name = "dry-run",
		.help = "  --dry-run          convert nothing: print a JSON line for each input (its\n"
				"                     \"input\" and \"output\") on standard output\n"},
	{.name = "no-sync",
		.help = "  --no-sync          do not flush each output to the device before it is renamed\n"
				"                     into place (faster; a power loss may leave empty files)\n"},
	{.name = "from",
		.shortName = 'f',
		.value = OptionValue::kText,
		.help = "  --from TYPE        take every input to be of TYPE and skip identification\n"},
	ADDON_OPTION,
	{.name = "set",
		.shortName = 's',
		.value = OptionValue::kText,
		.help = "  --set K=V          a setting for the add-on, as for translate\n"},
	{.name = "reencode",
		.help = "  --reencode         decode and encode again an input already of TYPE, as for\n"
				"                     translate, rather than copy it\n"},
	LIMIT_OPTION_SPECS,
	{.name = "help", .shortName = 'h'},
};

const std::string kUsage
	= "usage: transkit convert --to TYPE [-o DIR] [-j N] [--set KEY=VALUE]... [--recursive]\n"
	  "                        [options] INPUT...\n"
	  "Translates every INPUT file, and the image files in every INPUT directory, into\n"
	  "TYPE, each exactly as 'transkit translate' would, on N threads at once.\n"
	+ OptionParser(kOptions).Help()
	+ "Each output is written to a hidden temporary file and renamed when whole; a run\n"
	  "removes the temporaries an interrupted run left. Ctrl-C stops handing out\n"
	  "files and lets running ones finish; a second Ctrl-C abandons them. A full or\n"
	  "read-only output device stops handing out files, said once; the rest are not run.\n"
	  "Exit status: 0 all converted or skipped, 1 any failed or not run (or made of a file\n"
	  "cut short or damaged, as a JPEG's), 2 usage error.\n";

struct ConvertOptions {
	std::vector<std::string> addOnSpecs;
	std::vector<std::string> names;
	std::vector<std::string> lists;
	std::vector<std::string> settings;  // the --set arguments
	TranslationRequest request;  // outType 0 until --to is read
	bool hasType = false;
	std::string outputDirectory;
	int jobs = 0;
	int64 maxMemory = 0;
	bool recursive = false;
	bool skipExisting = false;
	bool failFast = false;
	bool progress = false;
	bool durable = true;
	bool dryRun = false;
	std::string report;
	std::string shard;
	std::string share;  // the --share file: this shard's part of the listing
	int shardIndex = 0;
	int shardCount = 0;
};

// Ctrl-C: the first stops handing out work, the second abandons the
// running translations. SIGTERM abandons at once.
volatile sig_atomic_t sInterrupts = 0;
volatile sig_atomic_t sTerminated = 0;

void OnInterrupt(int)
{
	sInterrupts = sInterrupts + 1;
}

void OnTerminate(int)
{
	sTerminated = 1;
}

// Creates directory and its missing parents. False with errno set.
bool MakeDirectories(const std::string& directory)
{
	if (directory.empty() || directory == "." || directory == "/")
		return true;
	struct stat info;
	if (stat(directory.c_str(), &info) == 0) {
		if (S_ISDIR(info.st_mode))
			return true;
		errno = ENOTDIR;
		return false;
	}
	size_t slash = directory.rfind('/');
	if (slash != std::string::npos && slash > 0 && !MakeDirectories(directory.substr(0, slash)))
		return false;
	return mkdir(directory.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string DirectoryOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

// The outputs' device takes no more: full (ENOSPC, EDQUOT) or read-only.
bool OutputsRefused(status_t status)
{
	return status == B_DEVICE_FULL || status == B_READ_ONLY_DEVICE;
}

int64 ModifiedNs(const struct stat& info)
{
	return int64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Everything the workers share.
class ConvertJob {
public:
	ConvertJob(const ConvertOptions& options, const BTranslatorRoster& roster,
		std::vector<ConvertInput>& inputs, MemoryBudget& budget, ConvertProgress& progress,
		CommitQueue& commits) :
		fOptions(options),
		fRoster(roster),
		fInputs(inputs),
		fOutcomes(inputs.size()),
		fRunning(inputs.size(), false),
		fBudget(budget),
		fProgress(progress),
		fCommits(commits)
	{
	}

	void Convert(size_t index);

	// After a second Ctrl-C: no output is renamed into place any more; the
	// running files count as abandoned. The outcomes as they stand.
	std::vector<ConvertOutcome> Abandon();
	// Removes the temporaries of the abandoned files: done last, just
	// before the process ends under their workers.
	void RemoveAbandonedTemporaries();
	std::vector<ConvertOutcome> Outcomes();

	bool FailedOnce() const { return fFailed.load(); }
	// No file starts after this (Ctrl-C, or a failure under --fail-fast).
	void Stop() { fStopping = true; }

private:
	// The outcome, or kNotRun when the file was not done, or (with *queued
	// set) nothing yet: the output waits for its rename in the queue, which
	// records the outcome.
	ConvertOutcome _Translate(size_t index, bool* queued);
	// The translated file handed to the queue for its rename.
	void _Queue(size_t index, std::unique_ptr<FileTranslation> translation, ConvertOutcome outcome);
	void _Record(size_t index, const ConvertOutcome& outcome);
	// MakeDirectories, asked once per directory of the run: many outputs
	// share one.
	bool _MakeDirectory(const std::string& directory);

	const ConvertOptions& fOptions;
	const BTranslatorRoster& fRoster;
	std::vector<ConvertInput>& fInputs;
	std::mutex fLock;  // guards the outcomes, the running flags and fAbandoned
	std::vector<ConvertOutcome> fOutcomes;
	std::vector<bool> fRunning;
	bool fAbandoned = false;
	std::atomic<bool> fFailed{false};
	std::atomic<bool> fDeviceRefused{false};  // a file met a full or read-only device
	std::atomic<bool> fStopping{false};
	MemoryBudget& fBudget;
	ConvertProgress& fProgress;
	CommitQueue& fCommits;
	std::mutex fDirectoriesLock;
	std::set<std::string> fDirectories;  // made or found by this run
};

bool ConvertJob::_MakeDirectory(const std::string& directory)
{
	{
		std::lock_guard<std::mutex> lock(fDirectoriesLock);
		if (fDirectories.count(directory) > 0)
			return true;
	}
	if (!MakeDirectories(directory))
		return false;
	std::lock_guard<std::mutex> lock(fDirectoriesLock);
	fDirectories.insert(directory);
	return true;
}

void ConvertJob::_Record(size_t index, const ConvertOutcome& outcome)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fRunning[index] = false;
		if (fAbandoned)
			return;
		fOutcomes[index] = outcome;
	}
	ConvertOutcome recorded = outcome;
	if (outcome.result == ConvertResult::kFailed && OutputsRefused(outcome.status)) {
		// A full or read-only device fails every file still to come in
		// the same words: said once, by the first; a file that was
		// running beside it and met the same counts as not run.
		if (fDeviceRefused.exchange(true)) {
			recorded.result = ConvertResult::kNotRun;
			recorded.bytesOut = 0;
			std::lock_guard<std::mutex> lock(fLock);
			fOutcomes[index] = recorded;
		} else {
			fProgress.Finished(fInputs[index], recorded);
			fProgress.Tell(DirectoryOf(fInputs[index].output) + ": " + StatusWords(outcome.status)
				+ "; the files not converted yet are not run");
		}
		fStopping = true;
		fBudget.Cancel();
		if (recorded.result == ConvertResult::kFailed)
			fFailed = true;
		return;
	}
	if (outcome.result == ConvertResult::kFailed) {
		fFailed = true;
		if (fOptions.failFast) {
			fStopping = true;
			fBudget.Cancel();
		}
	}
	fProgress.Finished(fInputs[index], recorded);
}

void ConvertJob::Convert(size_t index)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fAbandoned || fStopping)
			return;
		fRunning[index] = true;
	}
	bool queued = false;
	ConvertOutcome outcome = _Translate(index, &queued);
	if (queued)
		return;
	if (outcome.result == ConvertResult::kNotRun) {
		std::lock_guard<std::mutex> lock(fLock);
		fRunning[index] = false;
		return;
	}
	_Record(index, outcome);
}

namespace {

// A file's working time: from its start, less what it waited for memory.
class WorkClock {
public:
	void StartWaiting() { fWaitStart = std::chrono::steady_clock::now(); }
	void StopWaiting() { fWaited += std::chrono::steady_clock::now() - fWaitStart; }
	double Milliseconds() const
	{
		return std::chrono::duration<double, std::milli>(
			std::chrono::steady_clock::now() - fStarted - fWaited)
			.count();
	}

private:
	std::chrono::steady_clock::time_point fStarted = std::chrono::steady_clock::now();
	std::chrono::steady_clock::time_point fWaitStart;
	std::chrono::steady_clock::duration fWaited{};
};

ConvertOutcome Failed(ConvertOutcome outcome, status_t status, const std::string& message,
	const WorkClock& clock)
{
	outcome.result = ConvertResult::kFailed;
	outcome.status = status;
	outcome.message = message;
	outcome.milliseconds = clock.Milliseconds();
	return outcome;
}

// translate's words, with the file named where they do not name it.
std::string NamingTheFile(const std::string& message, const ConvertInput& input)
{
	if (message.find(input.path) != std::string::npos
		|| message.find(input.output) != std::string::npos)
		return message;
	return input.path + ": " + message;
}

// --skip-existing: an output not older than its input counts as done (file
// systems with coarse times give a fresh output the input's time); an
// empty file is never a finished output.
bool UpToDate(const ConvertInput& input)
{
	struct stat info;
	return stat(input.output.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
		&& ModifiedNs(info) >= input.modifiedNs;
}

}  // namespace

ConvertOutcome ConvertJob::_Translate(size_t index, bool* queued)
{
	const ConvertInput& input = fInputs[index];
	ConvertOutcome outcome;
	WorkClock clock;
	if (input.listStatus != B_OK)
		return Failed(outcome, input.listStatus, input.listMessage, clock);
	if (fOptions.skipExisting && UpToDate(input)) {
		outcome.result = ConvertResult::kSkipped;
		outcome.status = B_OK;
		return outcome;
	}
	outcome.bytesIn = input.size > 0 ? input.size : 0;

	auto owned = std::make_unique<FileTranslation>(fRoster, fOptions.request);
	FileTranslation& translation = *owned;
	BMessage details;
	status_t status = translation.Prepare(input.path, &details);
	if (status != B_OK)
		return Failed(outcome, status, NamingTheFile(translation.Message(), input), clock);
	PeakInputs peak = PeakInputsFromDetails(details, outcome.bytesIn);
	peak.animatedOutput = fOptions.request.outType == B_TRANSLATOR_ANIMATED_BITMAP;
	peak.apngOutput = fOptions.request.outType == B_APNG_FORMAT;
	peak.framesToGif = fOptions.request.outType == B_GIF_FORMAT && translation.SourceFrames() > 1;
	// Prepare only opens and identifies: the estimate comes from what the
	// add-ons tell of the input.
	int64 estimate = EstimatePeak(peak);
	clock.StartWaiting();
	if (!fBudget.Admit(estimate))
		return ConvertOutcome();
	clock.StopWaiting();
	struct Admitted {
		MemoryBudget& budget;
		int64 bytes;
		~Admitted() { budget.Release(bytes); }
	} admitted{fBudget, estimate};

	if (!_MakeDirectory(DirectoryOf(input.output))) {
		status = StatusFromErrno(errno);
		return Failed(outcome, status,
			input.output + ": cannot create its directory: " + DescribeStatus(status), clock);
	}
	status = translation.Write(input.output);
	outcome.warnings = translation.Warnings();
	outcome.incomplete = translation.Incomplete();
	outcome.flattened = translation.Flattened();
	outcome.keptInput = translation.KeptInput();
	if (status != B_OK)
		return Failed(outcome, status, NamingTheFile(translation.Message(), input), clock);
	outcome.result = ConvertResult::kConverted;
	outcome.status = B_OK;
	outcome.bytesOut = translation.BytesOut();
	outcome.milliseconds = clock.Milliseconds();
	*queued = true;
	_Queue(index, std::move(owned), outcome);
	return outcome;
}

void ConvertJob::_Queue(size_t index, std::unique_ptr<FileTranslation> translation,
	ConvertOutcome outcome)
{
	// Renamed into place by the queue (unless a second Ctrl-C comes first),
	// which then records the outcome.
	fCommits.Add(std::move(translation), DirectoryOf(fInputs[index].output),
		[this, index, outcome](status_t committed, const std::string& message) mutable {
			if (committed != B_OK) {
				outcome.result = ConvertResult::kFailed;
				outcome.status = committed;
				outcome.message = message;
				outcome.bytesOut = 0;
			}
			_Record(index, outcome);
		});
}

std::vector<ConvertOutcome> ConvertJob::Abandon()
{
	// First the queue, whose thread records outcomes under the lock taken
	// below: after this nothing more is renamed.
	fCommits.Discard();
	std::lock_guard<std::mutex> lock(fLock);
	fAbandoned = true;
	for (size_t i = 0; i < fInputs.size(); i++) {
		if (!fRunning[i])
			continue;
		fOutcomes[i].result = ConvertResult::kAbandoned;
		fOutcomes[i].status = B_INTERRUPTED;
		fOutcomes[i].message = fInputs[i].path + ": abandoned";
	}
	return fOutcomes;
}

void ConvertJob::RemoveAbandonedTemporaries()
{
	std::lock_guard<std::mutex> lock(fLock);
	for (size_t i = 0; i < fInputs.size(); i++) {
		if (fOutcomes[i].result != ConvertResult::kAbandoned)
			continue;
		// The worker may still be writing it, but never renames it.
		std::string stem = TemporaryStem(fInputs[i].output);
		std::string directory = DirectoryOf(fInputs[i].output);
		std::string prefix = stem.substr(stem.rfind('/') + 1);
		if (DIR* dir = opendir(directory.c_str())) {
			while (dirent* entry = readdir(dir)) {
				if (std::string(entry->d_name).rfind(prefix, 0) == 0)
					unlink((directory + "/" + entry->d_name).c_str());
			}
			closedir(dir);
		}
	}
}

std::vector<ConvertOutcome> ConvertJob::Outcomes()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fOutcomes;
}

// Sets the switch (an option without a value) named.
void TakeSwitch(const std::string& name, ConvertOptions* options)
{
	if (name == "recursive")
		options->recursive = true;
	else if (name == "skip-existing")
		options->skipExisting = true;
	else if (name == "keep-going")
		options->failFast = false;
	else if (name == "fail-fast")
		options->failFast = true;
	else if (name == "progress")
		options->progress = true;
	else if (name == "dry-run")
		options->dryRun = true;
	else if (name == "no-sync")
		options->durable = false;
	else if (name == "reencode")
		options->request.reencode = true;
}

// Takes one option (not --help) into the options; returns 0, or the exit
// code of a usage error (told).
int TakeOption(const ParsedOption& option, ConvertOptions* options)
{
	const std::string& name = option.name;
	const std::string& value = option.value;
	TranslationRequest& request = options->request;
	std::string problem;
	if (TakeLimitOption(name, value, &request.limits, &problem)) {
		if (!problem.empty())
			return Usage(kUsage, problem);
	} else if (name == "to" || name == "from") {
		std::optional<uint32> type = ParseTypeCode(value);
		if (!type)
			return Usage(kUsage, "not a type code: '" + value + "'");
		if (name == "to") {
			request.outType = *type;
			options->hasType = true;
		} else {
			request.inType = type;
		}
	} else if (name == "output") {
		options->outputDirectory = value;
	} else if (name == "jobs") {
		options->jobs = int(option.number);
	} else if (name == "set") {
		// Checked against the add-ons' settings once they are loaded.
		if (!CheckExtensionSyntax(value, &problem))
			return Usage(kUsage, problem);
		options->settings.push_back(value);
		request.reencode = true;
	} else if (name == "addon") {
		options->addOnSpecs.push_back(value);
	} else if (name == "from-list") {
		options->lists.push_back(value);
	} else if (name == "max-memory") {
		options->maxMemory = option.number;
	} else if (name == "report") {
		options->report = value;
	} else if (name == "shard") {
		if (!ParseShard(value, &options->shardIndex, &options->shardCount))
			return Usage(kUsage, "--shard needs K/N with 1 <= K <= N, not '" + value + "'");
		options->shard = value;
	} else if (name == "share") {
		options->share = value;
	} else {
		TakeSwitch(name, options);
	}
	return 0;
}

// Takes the operands as input names ("-": a list on standard input) and
// checks that the options make a job; returns 0, or the exit code of a
// usage error (told).
int TakeOperands(const std::vector<std::string>& operands, ConvertOptions* options)
{
	for (const std::string& operand : operands) {
		if (operand == "-")
			options->lists.push_back("-");
		else
			options->names.push_back(operand);
	}
	if (!options->hasType)
		return Usage(kUsage, "--to is required");
	if (options->names.empty() && options->lists.empty())
		return Usage(kUsage, "no INPUT given");
	if (!options->share.empty() && options->shardCount == 0)
		return Usage(kUsage, "--share needs --shard K/N");
	return 0;
}

// Reads the arguments, in order, up to a --help (*help set); returns 0, or
// the exit code of a usage error (told).
int ParseOptions(const Arguments& arguments, ConvertOptions* options, bool* help)
{
	std::vector<ParsedOption> parsed;
	std::vector<std::string> operands;
	std::string problem;
	const OptionParser parser(kOptions);
	if (!parser.Parse(arguments, &parsed, &operands, &problem))
		return Usage(kUsage, problem);
	if (!ReadLimitEnvironment(&options->request.limits, &problem))
		return Usage(kUsage, problem);
	// The workers are the job's threads: an add-on's library starts none
	// of its own beside them.
	options->request.threads = 1;
	for (const ParsedOption& option : parsed) {
		if (option.name == "help") {
			*help = true;
			return 0;
		}
		if (int code = TakeOption(option, options); code != 0)
			return code;
	}
	return TakeOperands(operands, options);
}

void TellCollisions(const std::vector<std::string>& collisions)
{
	for (const std::string& problem : collisions)
		fprintf(stderr, "transkit: %s\n", problem.c_str());
}

// Lists the whole job: the inputs the names stand for, each with its
// output. Returns 0, or the exit code when outputs would clash (told).
int ListJob(const ConvertOptions& options, const std::vector<std::string>& names,
	const std::string& extension, int threads, std::vector<ConvertInput>* inputs)
{
	InputListing listing;
	listing.recursive = options.recursive;
	listing.excludedDirectory = options.outputDirectory;
	if (options.outputDirectory.empty())
		listing.passedOverExtension = extension;
	// The files a walk finds are examined after it, on as many threads as
	// the job has (a shard examines only its share, later).
	listing.deferDescription = true;
	listing.threads = threads;
	*inputs = ListInputs(names, listing);
	if (options.shardCount == 0)
		DescribeInputs(inputs, threads);
	NameOutputs(inputs, options.outputDirectory, extension);
	// Every clash of the whole list is told, before anything is written
	// and whatever shard this run takes.
	std::vector<std::string> collisions = FindCollisions(*inputs);
	if (!collisions.empty()) {
		TellCollisions(collisions);
		return Fail("outputs would collide; nothing was written", 2);
	}
	return 0;
}

// The add-ons loaded and the named settings, the add-ons' own, checked
// before any file is touched. 0, or the exit code of the failure (told).
int LoadAddOns(ConvertOptions* options, BTranslatorRoster* roster)
{
	std::string error;
	if (!LoadRoster(options->addOnSpecs, roster, &error))
		return Fail(error);
	ApplySandbox(options->request.limits, roster);
	SettingsVocabulary vocabulary;
	vocabulary.Learn(*roster);
	for (const std::string& setting : options->settings) {
		if (!AddExtensionSetting(&options->request.settings, setting, vocabulary, &error))
			return Usage(kUsage, error);
	}
	return 0;
}

// The threads asked for (or the cores), fewer when each would hold more
// files open than the process may: every running translation and every
// output waiting for its rename holds files open.
int CountThreads(const ConvertOptions& options, OpenFileShare* files)
{
	int threads = options.jobs > 0 ? options.jobs : WorkPool::AvailableCores();
	*files = ShareOpenFiles(RaiseOpenFileLimit(), threads);
	if (files->threads < threads) {
		fprintf(stderr,
			"transkit: %d threads would hold more files open than this process may; running %d\n",
			threads, files->threads);
		threads = files->threads;
	}
	return threads;
}

// The INPUT names and those the name lists hold; a share is a listing made
// already, of names read from these lists. 0, or the exit code of the
// failure (told).
int ReadNames(const ConvertOptions& options, std::vector<std::string>* names)
{
	*names = options.names;
	for (size_t i = 0; options.share.empty() && i < options.lists.size(); i++) {
		std::string error;
		if (!ReadNameList(options.lists[i], options.request.limits, names, &error))
			return Fail(error);
	}
	return 0;
}

// The inputs of this run, each with its output: the whole job's listing, or
// this shard's part of it, checked for clashes with each other and with the
// report. 0, or the exit code of the failure (told).
int ListRun(const ConvertOptions& options, const std::vector<std::string>& names,
	const std::string& extension, int threads, std::vector<ConvertInput>* inputs)
{
	std::string error;
	if (!options.share.empty()) {
		// The job was listed, named and checked for clashes as a whole
		// (by --dry-run); this shard's part of that listing is read back.
		if (!ReadShare(options.share, options.request.limits, inputs, &error))
			return Fail(error);
	} else if (int code = ListJob(options, names, extension, threads, inputs); code != 0) {
		return code;
	}
	// The report is written last: over an input, an output or a name list
	// it would destroy what the run read or wrote.
	if (!options.report.empty() && options.report != "-") {
		std::string clash = FindReportClash(options.report, options.lists, options.share, *inputs);
		if (!clash.empty())
			return Usage(kUsage, "--report " + options.report + " is " + clash);
	}
	if (options.shardCount > 0) {
		// A shard examines only its share of the files; whether an output
		// is the same file as an input by another name is asked among
		// those (the driver's listing, without --shard, asks it of all).
		if (options.share.empty())
			SelectShard(inputs, options.shardIndex, options.shardCount);
		DescribeInputs(inputs, threads);
		std::vector<std::string> collisions = FindCollisions(*inputs, OutputLookup::kEachOutput);
		if (!collisions.empty()) {
			TellCollisions(collisions);
			return Fail("outputs would collide; nothing was written", 2);
		}
	}
	return 0;
}

// --dry-run: a JSON line per input; main flushes standard output and
// reports a failed write once, with its status.
int PrintDryRun(const std::vector<ConvertInput>& inputs)
{
	for (const ConvertInput& input : inputs) {
		printf("{\"input\":%s,\"output\":%s}\n", JsonString(input.path).c_str(),
			JsonString(input.output).c_str());
	}
	return 0;
}

// Biggest first: a large file started last would hold up the end.
std::vector<size_t> BiggestFirst(const std::vector<ConvertInput>& inputs)
{
	std::vector<size_t> order(inputs.size());
	for (size_t i = 0; i < order.size(); i++)
		order[i] = i;
	std::stable_sort(order.begin(), order.end(),
		[&](size_t a, size_t b) { return inputs[a].size > inputs[b].size; });
	return order;
}

ConvertProgress::Mode ProgressMode(const ConvertOptions& options)
{
	if (isatty(STDERR_FILENO))
		return ConvertProgress::Mode::kLine;
	return options.progress ? ConvertProgress::Mode::kJsonLines : ConvertProgress::Mode::kQuiet;
}

// Ctrl-C and SIGTERM caught while the job runs, the handlers before put
// back after it.
class InterruptWatch {
public:
	InterruptWatch()
	{
		sInterrupts = 0;
		sTerminated = 0;
		struct sigaction action = {};
		action.sa_handler = OnInterrupt;
		sigemptyset(&action.sa_mask);
		sigaction(SIGINT, &action, &fOldInterrupt);
		action.sa_handler = OnTerminate;
		sigaction(SIGTERM, &action, &fOldTerminate);
	}
	~InterruptWatch()
	{
		sigaction(SIGINT, &fOldInterrupt, nullptr);
		sigaction(SIGTERM, &fOldTerminate, nullptr);
	}
	InterruptWatch(const InterruptWatch&) = delete;
	InterruptWatch& operator=(const InterruptWatch&) = delete;

	bool Stopping() const { return sInterrupts > 0 || sTerminated; }
	bool Abandoning() const { return sInterrupts > 1 || sTerminated; }

private:
	struct sigaction fOldInterrupt;
	struct sigaction fOldTerminate;
};

// The summary on standard error and the report. False with a message when
// the report cannot be written.
bool Account(const ConvertOptions& options, const std::vector<ConvertInput>& inputs,
	const std::vector<ConvertOutcome>& outcomes, double seconds, ConvertProgress* progress,
	ConvertTotals* totals, std::string* error)
{
	progress->End();
	*totals = AddUp(inputs, outcomes, seconds);
	fputs(SummaryText(*totals).c_str(), stderr);
	return options.report.empty()
		|| WriteReport(options.report, options.shard, inputs, outcomes, *totals, error);
}

// The whole job's parts, made once the inputs are listed.
struct ConvertRun {
	const ConvertOptions& options;
	std::vector<ConvertInput>& inputs;
	int threads;
	ConvertProgress& progress;
	MemoryBudget& budget;
	CommitQueue& commits;
	ConvertJob& job;
};

// After a second Ctrl-C (or SIGTERM): the account as it stands, and the
// process ends under the running translations, which cannot be stopped
// from outside; their outputs are never renamed.
[[noreturn]] void Abandon(const ConvertRun& run, double seconds)
{
	std::vector<ConvertOutcome> outcomes = run.job.Abandon();
	ConvertTotals totals;
	std::string error;
	if (!Account(run.options, run.inputs, outcomes, seconds, &run.progress, &totals, &error))
		fprintf(stderr, "transkit: %s\n", error.c_str());
	run.job.RemoveAbandonedTemporaries();
	fflush(stdout);
	fflush(stderr);
	_exit(1);
}

// Hands out every file to the threads, biggest first, until all are done
// or Ctrl-C stops it; the outputs still waiting are renamed into place.
void RunJob(const ConvertRun& run, std::chrono::steady_clock::time_point started)
{
	const std::vector<size_t> order = BiggestFirst(run.inputs);
	InterruptWatch interrupts;
	WorkPool pool(run.inputs.size(), run.threads,
		[&](size_t item) { run.job.Convert(order[item]); });
	bool stopped = false;
	while (!pool.WaitFor(std::chrono::milliseconds(20))) {
		run.progress.Tick();
		if (!stopped && interrupts.Stopping()) {
			stopped = true;
			run.job.Stop();
			pool.StopHandingOut();
			run.budget.Cancel();
		}
		if (interrupts.Abandoning()) {
			Abandon(run,
				std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
		}
	}
	run.commits.Drain();
}

// Converts the listed inputs; the exit code.
int ConvertAll(ConvertOptions* options, const BTranslatorRoster& roster, int threads,
	const OpenFileShare& files, std::vector<ConvertInput>* inputs)
{
	std::set<std::string> directories;
	for (const ConvertInput& input : *inputs)
		directories.insert(DirectoryOf(input.output));
	for (const std::string& directory : directories)
		RemoveStaleTemporaries(directory);
	int64 totalBytes = 0;
	for (const ConvertInput& input : *inputs)
		totalBytes += input.size > 0 ? input.size : 0;

	ConvertProgress progress(ProgressMode(*options), inputs->size(), totalBytes);
	MemoryBudget budget(options->maxMemory > 0 ? options->maxMemory : MemoryBudget::DefaultLimit());
	// Each output is flushed with its batch in the queue, not one by one.
	options->request.durable = false;
	// Many threads write into the same directories: one change of the
	// directory per output, not two.
	options->request.unnamed = true;
	// A worker never waits on a FIFO or reads a device: only regular files
	// are read and replaced.
	options->request.filesOnly = true;
	CommitQueue commits(options->durable, files.waiting);
	ConvertJob job(*options, roster, *inputs, budget, progress, commits);
	auto started = std::chrono::steady_clock::now();
	RunJob(ConvertRun{*options, *inputs, threads, progress, budget, commits, job}, started);
	// Once more at the end: a process that died while this one ran (the
	// earlier attempt of a shard run again elsewhere) left its temporaries
	// among these outputs. Not for a share of a listed job: the driver's
	// shards end with the worker that runs them, so an earlier attempt of
	// this one was gone when it started, and its temporaries with it;
	// every shard reading again the directories they all write into would
	// cost more than the whole listing.
	for (const std::string& directory : directories) {
		if (options->share.empty())
			RemoveStaleTemporaries(directory);
	}
	double seconds
		= std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
	ConvertTotals totals;
	std::string error;
	if (!Account(*options, *inputs, job.Outcomes(), seconds, &progress, &totals, &error))
		return Fail(error);
	for (const ConvertOutcome& outcome : job.Outcomes()) {
		if (outcome.incomplete)
			return 1;
	}
	return totals.converted + totals.skipped == totals.files ? 0 : 1;
}

}  // namespace

int RunConvert(const Arguments& arguments)
{
	ConvertOptions options;
	bool help = false;
	if (int code = ParseOptions(arguments, &options, &help); code != 0)
		return code;
	if (help)
		return PrintHelp(kUsage, options.addOnSpecs);
	std::string extension = ExtensionForType(options.request.outType);
	if (extension.empty())
		return Usage(kUsage, "no file extension for type " + TypeCodeText(options.request.outType));
	std::vector<std::string> names;
	if (int code = ReadNames(options, &names); code != 0)
		return code;
	BTranslatorRoster roster;
	if (int code = LoadAddOns(&options, &roster); code != 0)
		return code;
	OpenFileShare files;
	int threads = CountThreads(options, &files);
	std::vector<ConvertInput> inputs;
	if (int code = ListRun(options, names, extension, threads, &inputs); code != 0)
		return code;
	if (options.dryRun)
		return PrintDryRun(inputs);
	return ConvertAll(&options, roster, threads, files, &inputs);
}
