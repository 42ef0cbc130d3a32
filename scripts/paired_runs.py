#!/usr/bin/env python3
"""Whole processes of ours and a peer's, timed in pairs, as the rows of docs/benchmarks.md quote them.

Each command is a line for `sh -c` (write `exec zodavozi < FILE` so that the shell becomes
the program and the measure is the program's). A run is --pairs pairs of ours then the
peer's (and, with --before, the build before's in the same pair, its turn first or last
every other pair), after --warm pairs that only warm the file cache; it prints the medians
of the wall time and of the CPU time (user + system, the kernel's account from wait4) of
each and their ratios, ours over the peer's. --runs repeats the run. Then the peak resident
memory of each, whole processes under GNU time (/usr/bin/time -f %M: the floor of what it
reports is its own small size, not this script's), --peaks runs each in turn, and the
load of the machine.

    scripts/paired_runs.py [--pairs 40] [--runs 3] [--warm 3] [--peaks 3] [--cwd DIR]
                           [--home DIR] [--before 'CMD'] --ours 'CMD' --peer 'CMD'

The cores are those the script is started on (e.g. `taskset -c 10-13 scripts/paired_runs.py`);
HOME is a fresh folder unless --home names one, so that no workspace of a user's is restored.
Example (the indexed count of docs/benchmarks.md):
    scripts/paired_runs.py --cwd /tmp/few --ours 'exec build/rel/bin/zodavozi < count.txt' \\
        --peer 'exec sqlite3 names.sqlite < count.sql'
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(command, env, cwd):
    """Wall and CPU seconds of one whole process."""
    start = time.perf_counter()
    child = subprocess.Popen(["sh", "-c", command], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, env=env, cwd=cwd)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"`{command}` failed with status {code}")
    return seconds, usage.ru_utime + usage.ru_stime


def peak_kib(command, env, cwd):
    with tempfile.NamedTemporaryFile("r", suffix=".time") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name, "sh", "-c", command], env=env, cwd=cwd,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return int(out.read().split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ours", required=True)
    parser.add_argument("--peer", required=True)
    parser.add_argument("--before", help="the build before's command, timed in the same pairs")
    parser.add_argument("--pairs", type=int, default=40)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--warm", type=int, default=3)
    parser.add_argument("--peaks", type=int, default=3)
    parser.add_argument("--cwd", default=None)
    parser.add_argument("--home", default=None)
    args = parser.parse_args()
    homes = tempfile.TemporaryDirectory(prefix="paired-runs-")
    home = args.home or homes.name
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    cwd = args.cwd or os.getcwd()
    kinds = [("ours", args.ours), ("peer", args.peer)] + ([("before", args.before)] if args.before else [])
    for number in range(1, args.runs + 1):
        times = {name: [] for name, _ in kinds}
        loads = [os.getloadavg()[0]]
        for pair in range(args.warm + args.pairs):
            order = kinds if pair % 2 == 0 or not args.before else [kinds[2], kinds[0], kinds[1]]
            measured = {name: run(command, env, cwd) for name, command in order}
            if pair >= args.warm:
                for name, value in measured.items():
                    times[name].append(value)
        loads.append(os.getloadavg()[0])
        medians = {name: (statistics.median(t[0] for t in rows), statistics.median(t[1] for t in rows))
                   for name, rows in times.items()}
        peer_wall, peer_cpu = medians["peer"]
        line = [f"run {number}: {args.pairs} pairs, load {min(loads):.1f}-{max(loads):.1f};"]
        for name, (wall, cpu) in medians.items():
            line.append(f"{name} {wall * 1000:.1f} ms wall, {cpu * 1000:.1f} ms CPU;")
        for name in [n for n, _ in kinds if n != "peer"]:
            wall, cpu = medians[name]
            line.append(f"{name}/peer {wall / peer_wall:.3f}x wall, "
                        f"{cpu / peer_cpu if peer_cpu else float('nan'):.3f}x CPU;")
        if args.before:
            line.append(f"ours/before {medians['ours'][0] / medians['before'][0]:.3f}x wall, "
                        f"{medians['ours'][1] / medians['before'][1] if medians['before'][1] else float('nan'):.3f}x CPU")
        print(" ".join(line), flush=True)
    if args.peaks > 0:
        peaks = {name: [] for name, _ in kinds}
        for _ in range(args.peaks):
            for name, command in kinds:
                peaks[name].append(peak_kib(command, env, cwd))
        print("peak memory (GNU time): " + "; ".join(
            f"{name} {min(k) / 1024:.1f}-{max(k) / 1024:.1f} MiB" for name, k in peaks.items()))
    print(f"load {os.getloadavg()[0]:.1f} on {len(os.sched_getaffinity(0))} cores")


if __name__ == "__main__":
    main()
