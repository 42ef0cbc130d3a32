#!/usr/bin/env python3
"""The launcher's start against SQLite's shell, as a person types it.

Runs `echo 'Print 1' | zodavozi` and `echo 'select 1;' | sqlite3` alternately (so that
the load of the machine falls on both alike), after a few unmeasured runs that warm the
file cache, and prints the median wall time of each and their ratio.

    scripts/start_time_ratio.py [--runs 50] [--launcher build/release/bin/zodavozi]

The launcher is built as run.sh builds it (Release, CV_LTO=ON). sqlite3 is found on PATH.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def run(command, text):
    start = time.perf_counter()
    done = subprocess.run(command, input=text, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, check=False)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{command[0]} failed with status {done.returncode}")
    return seconds


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--launcher",
                        default=os.path.join(here, "..", "build", "release", "bin", "zodavozi"))
    args = parser.parse_args()
    ours = [args.launcher]
    peer = ["sqlite3"]
    for _ in range(5):
        run(ours, b"Print 1\n")
        run(peer, b"select 1;\n")
    ourTimes, peerTimes = [], []
    for _ in range(args.runs):
        ourTimes.append(run(ours, b"Print 1\n"))
        peerTimes.append(run(peer, b"select 1;\n"))
    a = statistics.median(ourTimes)
    b = statistics.median(peerTimes)
    print(f"zodavozi {a * 1000:.1f} ms, sqlite3 {b * 1000:.1f} ms (medians of {args.runs}), "
          f"ratio {a / b:.2f}")


if __name__ == "__main__":
    main()
