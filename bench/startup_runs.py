"""Runs a command many times; prints the median and the least wall and CPU
milliseconds of one run (the CPU the child used, from wait4). On a busy
machine the least figures are the nearest to an idle one's.

usage: startup_runs.py RUNS COMMAND [ARG]...
"""
import os
import statistics
import subprocess
import sys
import time


def main():
    runs = int(sys.argv[1])
    command = sys.argv[2:]
    walls, cpus = [], []
    with open(os.devnull, "wb") as null:
        for _ in range(runs):
            start = time.perf_counter()
            # close_fds=False lets Python spawn without copying itself first.
            child = subprocess.Popen(command, stdout=null, stderr=null, close_fds=False)
            _, status, usage = os.wait4(child.pid, 0)
            walls.append((time.perf_counter() - start) * 1000)
            child.returncode = os.waitstatus_to_exitcode(status)
            if child.returncode != 0:
                sys.exit("%s exited %d" % (command[0], child.returncode))
            cpus.append((usage.ru_utime + usage.ru_stime) * 1000)
    print("%.2f %.2f %.2f %.2f" % (statistics.median(walls), min(walls),
                                   statistics.median(cpus), min(cpus)))


main()
