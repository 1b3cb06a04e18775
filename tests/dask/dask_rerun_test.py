"""transkit-dask when a shard's attempt does not finish. Its transkit is a
wrapper script that does the real work and then ends as a fault would:

- the worker running shard 1/2 is killed once its transkit has converted half
  the share: the rerun converts exactly the other half, over outputs an
  earlier job left there with other settings, and keeps the half this job
  wrote;
- shard 2/3's transkit converts one file and dies of SIGSEGV, every time:
  after its retries the driver still merges the report, the files its
  attempts converted as converted and the others as not run, tells the
  summary and exits 1.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import dask.distributed  # noqa: F401 (the driver needs it)
except ImportError as error:
    print("skipped: python3-distributed cannot be imported (%s)" % error)
    sys.exit(77)

from dask_support import bits_stream, check, run_driver, tree_files, write_script

# A stand-in for transkit: every run of a shard is logged with the size of
# its share; the shard named FAULTY does part of its share and then fails as
# FAULT says.
WRAPPER = r'''#!%(python)s
import os, resource, signal, subprocess, sys
real, log, faulty, fault = %(real)r, %(log)r, %(faulty)r, %(fault)r
args = sys.argv[1:]
if "--shard" in args:
    shard = args[args.index("--shard") + 1]
    at = args.index("--share") + 1
    with open(args[at], "rb") as stream:
        lines = stream.read().splitlines(keepends=True)
    with open(log, "a") as stream:
        stream.write("%%s %%d\n" %% (shard, len(lines)))
    if shard == faulty and (fault == "segv" or not os.path.exists(log + ".cut")):
        part = args[at] + ".part"
        with open(part, "wb") as stream:
            stream.writelines(lines[:1] if fault == "segv" else lines[:len(lines) // 2])
        args[at] = part
        subprocess.run([real] + args)
        if fault == "segv":
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            os.kill(os.getpid(), signal.SIGSEGV)
        open(log + ".cut", "w").close()
        # The worker is lost; this process ends with it.
        os.kill(os.getppid(), signal.SIGKILL)
        signal.pause()
os.execv(real, [real] + args)
'''


def shards_run(log):
    with open(log) as stream:
        return stream.read().split("\n")[:-1]


def check_lost_worker(driver, transkit, work, job, expected):
    """A rerun redoes what this job had yet to do, not what an earlier one
    did."""
    earlier = subprocess.run([transkit, "convert", "--to", "gif", "--set", "palette=greyscale",
                              "-o", "out", "in"], cwd=job, capture_output=True)
    check(earlier.returncode == 0, "the earlier job: %s" % earlier.stderr.decode())
    left = tree_files(os.path.join(job, "out"))
    check(len(left) == 12 and all(left[name] != expected[name] for name in expected),
          "the earlier job's outputs should all differ from this one's")
    log = os.path.join(work, "lost.log")
    wrapper = os.path.join(work, "transkit-lost")
    write_script(wrapper, WRAPPER % {"python": sys.executable, "real": transkit, "log": log,
                                     "faulty": "1/2", "fault": "lost"})
    done = run_driver(driver, ["--transkit", wrapper, "--workers", "2", "--shards", "2",
                               "--report", "lost.json", "--to", "gif", "-o", "out", "in"], job)
    said = done.stderr.decode(errors="replace")
    check(done.returncode == 0, "after a lost worker: exit %d: %s" % (done.returncode, said))
    check(os.path.exists(log + ".cut"), "the worker was not lost: %s" % said)
    got = tree_files(os.path.join(job, "out"))
    check(got == expected, "after a lost worker, %d of %d outputs are not this job's: %r"
          % (sum(1 for name in expected if got.get(name) != expected[name]), len(expected),
             sorted(name for name in expected if got.get(name) != expected[name])))
    runs = shards_run(log)
    check([run for run in runs if run.startswith("1/2 ")] == ["1/2 6", "1/2 3"]
          and [run for run in runs if run.startswith("2/2 ")] == ["2/2 6"],
          "the rerun did not take exactly what was left: %r" % runs)
    with open(os.path.join(job, "lost.json")) as stream:
        report = json.load(stream)
    check([entry["result"] for entry in report["files"]] == ["converted"] * 12
          and report["summary"]["converted"] == 12 and report["summary"]["skipped"] == 0,
          "the report after a lost worker: %r" % report)


def check_crashed_shard(driver, transkit, work, job, expected, single):
    """A shard that crashes after every retry still leaves a merged report,
    the summary and exit 1."""
    log = os.path.join(work, "crash.log")
    wrapper = os.path.join(work, "transkit-crash")
    write_script(wrapper, WRAPPER % {"python": sys.executable, "real": transkit, "log": log,
                                     "faulty": "2/3", "fault": "segv"})
    done = run_driver(driver, ["--transkit", wrapper, "--workers", "2", "--shards", "3",
                               "--retries", "1", "--report", "crash.json", "--to", "gif", "-o",
                               "crash", "in"], job)
    said = done.stderr.decode(errors="replace")
    check(done.returncode == 1 and "Traceback" not in said,
          "a crashed shard: exit %d: %s" % (done.returncode, said))
    check("transkit-dask: 12 files in 3 shards: 10 converted, 0 skipped, 0 failed, 2 not run"
          in said and "shard 2/3" in said and "SIGSEGV" in said, "the summary: %s" % said)
    check(sorted(run for run in shards_run(log) if run.startswith("2/3 ")) == ["2/3 3", "2/3 4"],
          "the crashing shard's attempts: %r" % shards_run(log))
    with open(os.path.join(job, "crash.json")) as stream:
        report = json.load(stream)
    entries = report["files"]
    check([entry["input"] for entry in entries] == [entry["input"] for entry in single],
          "the merged report's entries are not in the listing's order")
    got = tree_files(os.path.join(job, "crash"))
    not_run = [entry for entry in entries if entry["result"] != "converted"]
    check(len(not_run) == 2 and all(entry["result"] == "not-run" and "SIGSEGV" in entry["message"]
                                    and entry["input"] in entry["message"] for entry in not_run),
          "the crashed shard's files: %r" % not_run)
    converted = [os.path.relpath(entry["output"], "crash") for entry in entries
                 if entry["result"] == "converted"]
    check(sorted(got) == sorted(converted) and all(got[name] == expected[name] for name in got),
          "the outputs of a job with a crashed shard: %r" % sorted(got))
    check(report["summary"]["files"] == 12 and report["summary"]["converted"] == 10
          and report["summary"]["not_run"] == 2, "the summary: %r" % report["summary"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transkit", required=True)
    parser.add_argument("--driver", required=True)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="dask-rerun-", dir=os.environ.get("TMPDIR"))
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    job = os.path.join(work, "job")
    os.makedirs(os.path.join(job, "in"))
    for index in range(12):
        with open(os.path.join(job, "in", "f%02d.bits" % index), "wb") as stream:
            stream.write(bits_stream(48, 32, index * 19))
    single = subprocess.run([options.transkit, "convert", "--to", "gif", "-o", "single",
                             "--report", "single.json", "in"], cwd=job, capture_output=True)
    check(single.returncode == 0, "one machine: %s" % single.stderr.decode())
    expected = tree_files(os.path.join(job, "single"))
    with open(os.path.join(job, "single.json")) as stream:
        single_entries = json.load(stream)["files"]
    check_lost_worker(options.driver, options.transkit, work, job, expected)
    check_crashed_shard(options.driver, options.transkit, work, job, expected, single_entries)
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
