#!/usr/bin/env python3
"""Whole runs of the indexed text equality against sqlite3, for one build or several side by side.

Each launcher runs the query of bench_query_processes (`Open Table`, `Select ... Where name =
"p500000"`, `Print`) on the benchmark table, and each of its runs is followed by sqlite3
running the same query on the SQLite file of the same rows, as the benchmark spawns them.
With several launchers (the build before and this one) the pairs come in blocks that
alternate between them, so that every build meets the same load; each launcher runs in a
home of its own. Prints for each the median wall time beside sqlite3's, the median and mean
ratios and the CPU ratio (user + system, from wait4).

    scripts/query_time_ratio.py [--blocks 10] [--pairs 50] [--table build/bench-data/points.tab]
                                [--names] label=path/to/zodavozi ...

The table is made by scripts/make_point_table.sh and indexed on name (bench_query_processes
does both); points.sqlite lies beside it (bench_queries makes it). With --names the query is
the count and sum of the thousand rows of one name in the table of repeated names
(`Select Count(*), Sum(id) From big Where name = "n500"`, scripts/make_name_table.sh, default
build/bench-data/names.tab, indexed on name here) against sqlite3 on names.sqlite and its
index on name.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(command, text, home):
    """Wall and CPU seconds of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, env=dict(os.environ, HOME=home))
    child.stdin.write(text)
    child.stdin.close()
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed with status {os.waitstatus_to_exitcode(status)}")
    return seconds, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--blocks", type=int, default=10)
    parser.add_argument("--pairs", type=int, default=50)
    parser.add_argument("--table", default=None)
    parser.add_argument("--names", action="store_true")
    parser.add_argument("launchers", nargs="+", help="label=path of a launcher")
    args = parser.parse_args()
    builds = [item.split("=", 1) for item in args.launchers]
    if args.names:
        table = os.path.abspath(args.table or "build/bench-data/names.tab")
        database = os.path.join(os.path.dirname(table), "names.sqlite")
        if not os.path.exists(database):
            sys.exit(f"{database} is missing: run scripts/make_name_table.sh first")
        # The index, made once (an error when it is there already is no matter).
        subprocess.run([builds[0][1]], input=f'Open Table "{table}" As big\nCreate Index On big (name)\n'.encode(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        query = (f'Open Table "{table}" As big\n'
                 'Select Count(*), Sum(id) From big Where name = "n500" Into r NoSelect\n'
                 'Print r.COL1 + " " + r.COL2\n').encode()
        peer = (["sqlite3", database], b"SELECT count(*), sum(id) FROM big WHERE name = 'n500';\n")
    else:
        table = os.path.abspath(args.table or "build/bench-data/points.tab")
        database = os.path.join(os.path.dirname(table), "points.sqlite")
        if not os.path.exists(database):
            sys.exit(f"{database} is missing: run bench_queries first")
        query = (f'Open Table "{table}" As big\n'
                 'Select count(*), sum(value) From big Where name = "p500000" Into r NoSelect\n'
                 'Print r.COL2\n').encode()
        peer = (["sqlite3", database], b"SELECT count(*), sum(value) FROM big WHERE name = 'p500000';\n")
    homes = tempfile.TemporaryDirectory(prefix="query-ratio-")
    results = {label: ([], []) for label, _ in builds}
    for block in range(args.blocks):
        for label, launcher in builds:
            home = os.path.join(homes.name, label)
            os.makedirs(home, exist_ok=True)
            for pair in range(args.pairs):
                ours = run([launcher], query, home)
                theirs = run(peer[0], peer[1], os.path.join(homes.name, "sqlite3"))
                # The first pairs only warm the file cache.
                if block > 0 or pair >= 3:
                    results[label][0].append(ours)
                    results[label][1].append(theirs)
    for label, (ours, theirs) in results.items():
        wall = statistics.median(r[0] for r in ours)
        peer_wall = statistics.median(r[0] for r in theirs)
        cpu = statistics.median(r[1] for r in ours) / statistics.median(r[1] for r in theirs)
        mean = statistics.mean(r[0] for r in ours) / statistics.mean(r[0] for r in theirs)
        print(f"{label}: {wall * 1000:.2f} ms, sqlite3 {peer_wall * 1000:.2f} ms over {len(ours)} pairs; "
              f"ratio {wall / peer_wall:.3f} (median wall), {mean:.3f} (mean wall), {cpu:.3f} (CPU)")
    print(f"load {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
