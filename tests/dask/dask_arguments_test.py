"""transkit-dask refuses what it cannot do before anything is written: a bad
value of one of its own options, and a report that would replace a file of
the job (an input, an output, a name list) under whatever name it is given,
while one beside them is written (and one that cannot be is told).
Without --transkit it runs the transkit beside itself, that of the build
tree it is in, or the one on PATH, in that order.
"""

import argparse
import json
import os
import shutil
import sys
import tempfile

try:
    import dask.distributed  # noqa: F401 (the driver needs it)
except ImportError as error:
    print("skipped: python3-distributed cannot be imported (%s)" % error)
    sys.exit(77)

from dask_support import bits_stream, check, run_driver, snapshot, write_script


def make_job(job):
    os.makedirs(os.path.join(job, "in"))
    for index in (1, 2):
        with open(os.path.join(job, "in", "f%d.bits" % index), "wb") as stream:
            stream.write(bits_stream(16, 16, index * 40))
    with open(os.path.join(job, "names.txt"), "w") as stream:
        stream.write("in/f1.bits\n")
    os.symlink("in", os.path.join(job, "inlink"))
    os.symlink("in/f1.bits", os.path.join(job, "input-link.json"))
    # A link to an output the job has yet to write.
    os.symlink("out/f1.png", os.path.join(job, "dangling.json"))


def check_refusals(driver, transkit, job):
    """Each case is refused with exit 2, a message and no traceback, and
    leaves every file, link and folder of the job as it was."""
    done = run_driver(driver, ["--transkit", transkit, "--workers", "1", "--to", "png", "-o",
                               "done", "in"], job)
    check(done.returncode == 0, "the earlier job: %s" % done.stderr.decode())
    absolute_input = os.path.join(job, "in", "f1.bits")
    job_args = ["--to", "png", "-o", "out", "in"]
    reports = [
        # (the report, the job's arguments, what the message calls the file)
        ("in/f1.bits", job_args, "is the input"),
        (absolute_input, job_args, "is the input"),
        ("in/../in/f1.bits", job_args, "is the input"),
        ("inlink/f2.bits", job_args, "is the input"),
        ("input-link.json", job_args, "is the input"),
        ("out/f1.png", job_args, "is the output"),
        ("./out/../out/f2.png", job_args, "is the output"),
        ("dangling.json", job_args, "is the output"),
        (os.path.join(job, "done", "f2.png"), ["--to", "png", "-o", "done", "in"],
         "is the output"),
        ("inlink/../done/f1.png", ["--to", "png", "-o", "done", "in"], "is the output"),
        ("names.txt", ["--to", "png", "-o", "out", "--from-list", "names.txt"],
         "is the name list"),
    ]
    values = [
        ["--shards", "-1"], ["--shards", "-1", "--report", "r.json"], ["--shards", "0"],
        ["--shards", "many"], ["--shards", "1000001"], ["--workers", "0"],
        ["--workers", "-3"], ["--threads", "0"], ["--threads", "4097"], ["--retries", "-1"],
        ["--state", "missing"], ["--state", "in/f1.bits"], ["--report", ""],
        ["--report", "in"], ["--report", "in/"], ["--scheduler", ""],
        ["--scheduler", "no-port-here"],
        ["--transkit", "missing/transkit"], ["--transkit", "in/f1.bits"], ["--shard=1/2"],
        ["--report=r.json", "--share=share.jsonl"],
    ]
    cases = [(["--report", report] + arguments, told) for report, arguments, told in reports]
    cases += [(value + job_args, "") for value in values]
    before = snapshot(job)
    for arguments, told in cases:
        refused = run_driver(driver, ["--transkit", transkit, "--workers", "1"] + arguments, job)
        said = refused.stderr.decode(errors="replace")
        check(refused.returncode == 2 and "Traceback" not in said and "transkit-dask" in said
              and told in said, "%r: exit %d: %s" % (arguments, refused.returncode, said))
        if told:
            check(arguments[1] in said, "%r: the report is not named: %s" % (arguments, said))
        check(snapshot(job) == before, "%r changed the job's files" % arguments)


def check_reports_beside(driver, transkit, job):
    """A report the job may have: in the output directory it makes, on
    standard output; one that cannot be written is told, after the work."""
    for report, output in (("made/report.json", "made"), ("-", "stdout")):
        done = run_driver(driver, ["--transkit", transkit, "--workers", "1", "--report", report,
                                   "--to", "png", "-o", output, "in"], job)
        check(done.returncode == 0, "--report %s: exit %d: %s"
              % (report, done.returncode, done.stderr.decode(errors="replace")))
        if report == "-":
            text = done.stdout
        else:
            with open(os.path.join(job, report), "rb") as stream:
                text = stream.read()
        entries = json.loads(text)["files"]
        check([entry["output"] for entry in entries] == [output + "/f1.png", output + "/f2.png"]
              and all(entry["result"] == "converted" for entry in entries),
              "--report %s: %r" % (report, entries))
    lost = run_driver(driver, ["--transkit", transkit, "--workers", "1", "--report",
                               "nowhere/report.json", "--to", "png", "-o", "unreported", "in"],
                      job)
    said = lost.stderr.decode(errors="replace")
    check(lost.returncode == 1 and "cannot write the report nowhere/report.json" in said
          and "Traceback" not in said
          and len(os.listdir(os.path.join(job, "unreported"))) == 2,
          "a report that cannot be written: exit %d: %s" % (lost.returncode, said))


def check_lookup(driver, transkit, work, job):
    """Without --transkit: beside the driver, then the build tree the driver
    is in, then PATH; a decoy on PATH shows which one ran."""
    log = os.path.join(work, "ran.log")
    decoys = os.path.join(work, "decoys")
    os.makedirs(decoys)
    write_script(os.path.join(decoys, "transkit"), "#!/bin/sh\necho decoy >>%s\nexit 99\n" % log)
    on_path = os.path.join(work, "on-path")
    layouts = [
        # (where the driver is copied, where a transkit is put, PATH)
        ("installed", "installed/transkit", decoys),
        ("checkout/contrib/dask", "checkout/build/bin/transkit", decoys),
        ("bare", "on-path/transkit", on_path),
    ]
    for place, beside, path in layouts:
        os.makedirs(os.path.join(work, place))
        copy = os.path.join(work, place, "transkit-dask")
        shutil.copy(driver, copy)
        found = os.path.join(work, beside)
        os.makedirs(os.path.dirname(found), exist_ok=True)
        write_script(found, '#!/bin/sh\necho "$0" >>%s\nexec %s "$@"\n' % (log, transkit))
        output = "out-" + place.replace("/", "-")
        done = run_driver(copy, ["--workers", "1", "--to", "png", "-o", output, "in"], job,
                          dict(os.environ, PATH=path))
        check(done.returncode == 0, "%s: exit %d: %s"
              % (place, done.returncode, done.stderr.decode(errors="replace")))
        check(sorted(os.listdir(os.path.join(job, output))) == ["f1.png", "f2.png"],
              "%s: the outputs were not written" % place)
        with open(log) as stream:
            ran = stream.read().split()
        os.unlink(log)
        check(ran and all(os.path.realpath(name) == os.path.realpath(found) for name in ran),
              "%s: the transkit run was not %s: %r" % (place, found, ran))
    # None anywhere: told, with the option that names one.
    empty = os.path.join(work, "empty")
    os.makedirs(empty)
    missing = run_driver(os.path.join(work, "bare", "transkit-dask"),
                         ["--workers", "1", "--to", "png", "-o", "out-none", "in"], job,
                         dict(os.environ, PATH=empty))
    said = missing.stderr.decode(errors="replace")
    check(missing.returncode == 2 and "--transkit" in said and "Traceback" not in said
          and not os.path.exists(os.path.join(job, "out-none")),
          "no transkit to be found: exit %d: %s" % (missing.returncode, said))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transkit", required=True)
    parser.add_argument("--driver", required=True)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="dask-arguments-", dir=os.environ.get("TMPDIR"))
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    job = os.path.join(work, "job")
    make_job(job)
    check_refusals(options.driver, options.transkit, job)
    check_reports_beside(options.driver, options.transkit, job)
    check_lookup(options.driver, options.transkit, work, job)
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
