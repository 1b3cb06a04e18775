"""transkit-dask on a LocalCluster of three worker processes: the outputs
equal those of one `transkit convert` on this machine, and with one worker
killed midway the job still completes, every output present once and whole.
"""

import argparse
import importlib.machinery
import importlib.util
import json
import os
import shutil
import signal
import subprocess
import sys
import re
import tempfile
import threading
import time

try:
    from dask.distributed import Client, LocalCluster
except ImportError as error:
    print("skipped: python3-distributed cannot be imported (%s)" % error)
    sys.exit(77)

from dask_support import DEADLINE_SECONDS, bits_stream, check, tree_files


def build_tree(work, transkit, fixtures):
    tree = os.path.join(work, "tree")
    sources = []
    for variant in range(3):
        bits = os.path.join(work, "v%d.bits" % variant)
        with open(bits, "wb") as stream:
            stream.write(bits_stream(800, 600, variant * 40))
        gif = os.path.join(work, "v%d.gif" % variant)
        subprocess.run([transkit, "translate", "--to", "gif", bits, gif], check=True)
        sources.append(gif)
    for name in sorted(os.listdir(os.path.join(fixtures, "gif"))):
        sources.append(os.path.join(fixtures, "gif", name))
    for i in range(180):
        directory = os.path.join(tree, "d%d" % (i % 5))
        os.makedirs(directory, exist_ok=True)
        shutil.copy(sources[i % len(sources)], os.path.join(directory, "f%03d.gif" % i))
    # Two whose outputs order otherwise than their inputs ("ab.png" before
    # "ab.q.png", "ab.q.gif" before "ab.xpm"), names JSON escapes, and one
    # that is not UTF-8.
    with open(os.path.join(tree, "d3", "ab.xpm"), "w") as stream:
        stream.write('/* XPM */\nstatic char *ab[] = {\n"2 2 2 1",\n"a c #FF0000",\n'
                     '"b c None",\n"ab",\n"ba"};\n')
    shutil.copy(sources[2], os.path.join(tree, "d3", "ab.q.gif"))
    shutil.copy(sources[0], os.path.join(tree, "d1", 'quote"back\\slash.gif'))
    shutil.copy(sources[1], os.path.join(os.fsencode(tree), b"d2", b"latin\xe9.gif"))
    with open(os.path.join(tree, "d0", "broken.gif"), "wb") as stream:
        stream.write(b"GIF89a\x10\x00")
    return tree


def load_driver(path):
    loader = importlib.machinery.SourceFileLoader("transkit_dask", path)
    found = importlib.util.spec_from_loader("transkit_dask", loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module


def check_dealing(driver, transkit, work):
    """The driver deals the listing into exactly the shares transkit's own
    --shard K/N takes, byte for byte, odd names included."""
    job = [transkit, "convert", "--to", "png", "-o", "dealt", "-r", "tree", "--dry-run"]
    listing = subprocess.run(job, cwd=work, capture_output=True, check=True).stdout
    lines = [line for line in listing.split(b"\n") if line]
    check(len(lines) == 185, "the listing has %d lines" % len(lines))
    for count in (1, 4, 7):
        for index, share in enumerate(driver.deal_shares(lines, count)):
            own = subprocess.run(job + ["--shard", "%d/%d" % (index + 1, count)], cwd=work,
                                 capture_output=True, check=True).stdout
            check(b"".join(lines[i] + b"\n" for i in share) == own,
                  "the driver's share %d/%d differs from transkit's" % (index + 1, count))


def entries_without_times(path):
    # Each entry of a report as its line, without its milliseconds.
    with open(path, "rb") as stream:
        return [re.sub(rb',"ms":[0-9.]+', b"", line.rstrip(b","))
                for line in stream.read().split(b"\n") if line.startswith(b'{"input":')]


def run_driver(driver, transkit, arguments, work):
    return subprocess.run([sys.executable, driver, "--transkit", transkit] + arguments,
                          cwd=work, capture_output=True, timeout=DEADLINE_SECONDS)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transkit", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--fixtures", required=True)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="dask-convert-", dir=os.environ.get("TMPDIR"))
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    tree = build_tree(work, options.transkit, options.fixtures)

    single = subprocess.run([options.transkit, "convert", "--to", "png", "-o", "single", "-r",
                             "--report", "single.json", "tree"], cwd=work, capture_output=True)
    check(single.returncode == 1, "one machine: the broken file fails: %r" % single.stderr)
    expected = tree_files(os.path.join(work, "single"))
    check(len(expected) == 184, "one machine converts 184 files, not %d" % len(expected))
    check_dealing(load_driver(options.driver), options.transkit, work)

    # A LocalCluster of three worker processes made by the driver.
    done = run_driver(options.driver, options.transkit,
                      ["--workers", "3", "--report", "report.json", "--to", "png", "-o", "local",
                       "-r", "tree"], work)
    check(done.returncode == 1, "driver exit %d: %s" % (done.returncode, done.stderr.decode()))
    check(tree_files(os.path.join(work, "local")) == expected,
          "the cluster's outputs differ from one machine's")
    with open(os.path.join(work, "report.json")) as stream:
        report = json.load(stream)
    check(report["summary"]["files"] == 185 and report["summary"]["converted"] == 184
          and report["summary"]["failed"] == 1, "merged report: %r" % report["summary"])
    # The animations among the fixtures became one PNG each: counted as one
    # machine counts them.
    with open(os.path.join(work, "single.json")) as stream:
        one_machine = json.load(stream)["summary"]
    check(one_machine["flattened"] > 0
          and report["summary"]["flattened"] == one_machine["flattened"]
          and report["summary"]["kept"] == one_machine["kept"] == 0,
          "flattened and kept: %r, one machine %r" % (report["summary"], one_machine))
    # Entry for entry, in the same order, what one machine reports (its
    # outputs under another directory).
    check(entries_without_times(os.path.join(work, "report.json"))
          == [line.replace(b'"output":"single/', b'"output":"local/')
              for line in entries_without_times(os.path.join(work, "single.json"))],
          "the merged report's entries differ from one machine's")
    check(b"transkit: tree/d0/broken.gif: " in done.stderr, "the failure told: %r" % done.stderr)

    # A cluster of our own, one of whose workers is killed while it works.
    cluster = LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                           dashboard_address=None)
    client = Client(cluster)
    try:
        driver = subprocess.Popen([sys.executable, options.driver, "--transkit",
                                   options.transkit, "--scheduler", cluster.scheduler_address,
                                   "--shards", "6", "--to", "png", "-o", "lost", "-r", "tree"],
                                  cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        killed = None
        started = time.monotonic()
        while killed is None and time.monotonic() - started < DEADLINE_SECONDS:
            if driver.poll() is not None:
                break
            busy = [address for address, keys in client.processing().items() if keys]
            outputs = sum(len(names) for _, _, names in os.walk(os.path.join(work, "lost")))
            if busy and outputs >= 10:
                pids = client.run(os.getpid, workers=[busy[0]])
                killed = pids[busy[0]]
                killed_after = outputs
                os.kill(killed, signal.SIGKILL)
                break
            time.sleep(0.005)
        check(killed is not None, "no worker could be killed midway")
        out, err = driver.communicate(timeout=DEADLINE_SECONDS)
        check(driver.returncode == 1, "driver after a lost worker: exit %d: %s"
              % (driver.returncode, err.decode()))
        # Names read from standard input, as transkit convert reads them;
        # each shard's transkit tells whether the allocator setting Dask's
        # nanny gives its workers reached it.
        root = os.fsencode(work)
        names = b"".join(os.path.relpath(os.path.join(directory, name), root) + b"\0"
                         for directory, _, files in os.walk(os.path.join(root, b"tree"))
                         for name in files)
        nanny = client.run(lambda: os.environ.get("MALLOC_TRIM_THRESHOLD_"))
        told = os.path.join(work, "trim-thresholds")
        wrapper = os.path.join(work, "transkit-told")
        with open(wrapper, "w") as stream:
            stream.write('#!/bin/sh\ncase " $* " in *" --shard "*) echo '
                         '"${MALLOC_TRIM_THRESHOLD_-none}" >>%s ;; esac\nexec %s "$@"\n'
                         % (told, options.transkit))
        os.chmod(wrapper, 0o755)
        listed = subprocess.run([sys.executable, options.driver, "--transkit", wrapper,
                                 "--scheduler", cluster.scheduler_address, "--to", "png", "-o",
                                 "listed", "-"], cwd=work, input=names, capture_output=True,
                                timeout=DEADLINE_SECONDS)
        check(listed.returncode == 1, "names from standard input: exit %d: %s"
              % (listed.returncode, listed.stderr.decode(errors="replace")))
        check(tree_files(os.path.join(work, "listed", "tree")) == expected,
              "names from standard input: the outputs differ")
        with open(told) as stream:
            thresholds = stream.read().split()
        check(len(thresholds) > 2 and set(thresholds) == {"none"}
              and any(nanny.values()), "the nanny's trim threshold %r reached transkit: %r"
              % (nanny, thresholds))
    finally:
        client.close()
        cluster.close()
    lost = tree_files(os.path.join(work, "lost"))
    check(lost == expected, "after a lost worker: %d outputs, %d missing, %d differ, extra %r"
          % (len(lost), len(set(expected) - set(lost)),
             sum(1 for name in expected if name in lost and lost[name] != expected[name]),
             sorted(set(lost) - set(expected))))
    shutil.rmtree(work, ignore_errors=True)
    print("ok: %d files, one worker (pid %d) killed midway, after %d outputs"
          % (len(expected), killed, killed_after))


if __name__ == "__main__":
    main()
