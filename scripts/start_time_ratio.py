#!/usr/bin/env python3
"""The launcher's start against SQLite's shell, each spawned directly.

Runs `echo 'Print 1' | zodavozi` and `sqlite3 :memory: 'select 1'` alternately (so that
the load of the machine falls on both alike), after a few unmeasured runs that warm the
file cache, and prints for each the median wall time, CPU time (user + system) and page
faults of the child (from wait4), and the ratios; then the peak resident memory of each,
whole processes under GNU time (/usr/bin/time, whose own small size is the floor a child's
peak starts from: a child of this script would start from the script's), median and range
of ten runs each in turn. With --syscalls each is run once more
under `strace -f -c` and its count of system calls is printed (strace must be installed).

    scripts/start_time_ratio.py [--runs 50] [--launcher build/rel/bin/zodavozi] [--syscalls]

The launcher is built as ./test.sh builds its Release tree (or as run.sh builds it).
sqlite3 is found on PATH.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time


def run(command, text):
    """Wall seconds, CPU seconds and minor+major page faults of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdin=subprocess.PIPE if text is not None else subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if text is not None:
        child.stdin.write(text)
        child.stdin.close()
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{command[0]} failed with status {child.returncode}")
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_minflt + usage.ru_majflt


def peak_kib(command, text):
    """The peak resident memory (KiB) of one run, as GNU time reports it."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + command, input=text,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return int(out.read().split()[-1])


def syscalls(command, text):
    """The number of system calls strace counts for one run (every thread and child)."""
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as out:
        subprocess.run(["strace", "-f", "-c", "-o", out.name] + command, input=text,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        total = re.search(r"^100\.00\s+\S+\s+\S+\s+(\d+)", out.read(), re.M)
        return int(total.group(1)) if total else -1


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--launcher",
                        default=os.path.join(here, "..", "build", "release", "bin", "zodavozi"))
    parser.add_argument("--syscalls", action="store_true")
    args = parser.parse_args()
    ours = ([args.launcher], b"Print 1\n")
    peer = (["sqlite3", ":memory:", "select 1"], None)
    for _ in range(5):
        run(*ours)
        run(*peer)
    mine, theirs = [], []
    for _ in range(args.runs):
        mine.append(run(*ours))
        theirs.append(run(*peer))
    medians = [[statistics.median(r[i] for r in rows) for i in range(3)] for rows in (mine, theirs)]
    (wall, cpu, faults), (peerWall, peerCpu, peerFaults) = medians
    print(f"zodavozi: {wall * 1000:.1f} ms wall, {cpu * 1000:.1f} ms CPU, {faults:.0f} page faults")
    print(f"sqlite3:  {peerWall * 1000:.1f} ms wall, {peerCpu * 1000:.1f} ms CPU, {peerFaults:.0f} page faults")
    print(f"medians of {args.runs} interleaved runs; ratio {wall / peerWall:.2f} (wall), "
          f"{cpu / peerCpu if peerCpu else float('nan'):.2f} (CPU)")
    peaks = ([], [])
    for _ in range(10):
        for (command, text), out in ((ours, peaks[0]), (peer, peaks[1])):
            out.append(peak_kib(command, text))
    for name, kib in (("zodavozi", peaks[0]), ("sqlite3: ", peaks[1])):
        print(f"{name} peak {statistics.median(kib) / 1024:.1f} MiB ({min(kib) / 1024:.1f}-{max(kib) / 1024:.1f}), "
              "GNU time")
    if args.syscalls:
        print(f"system calls: zodavozi {syscalls(*ours)}, sqlite3 {syscalls(*peer)}")


if __name__ == "__main__":
    main()
