"""Starts a LocalCluster of N worker processes, then runs a command with
every "{scheduler}" in it replaced by the cluster's address, and prints the
command's wall time in seconds (the cluster's own start-up not counted, as a
cluster that is already running would not count it).

  convert-dask-cluster.py N COMMAND...
"""

import subprocess
import sys
import time

from dask.distributed import Client, LocalCluster


def main():
    workers = int(sys.argv[1])
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster:
        with Client(cluster) as client:
            client.wait_for_workers(workers, timeout=120)
        command = [arg.replace("{scheduler}", cluster.scheduler_address) for arg in sys.argv[2:]]
        started = time.monotonic()
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=sys.stderr, timeout=600)
        print("%.3f %d" % (time.monotonic() - started, done.returncode))


if __name__ == "__main__":
    main()
