#!/usr/bin/env python3
"""Whole runs of the count of points in the US counties against SpatiaLite, at each size.

For each size (100,000 and 1,000,000 points by default) the launcher opens the points and the
counties and runs `Select Count(*) From pts, counties Where pts.obj Within counties.obj`; each
of its runs is followed by sqlite3 with SpatiaLite's module answering the same count from a
database file through its spatial index (each county's rectangle searched in the points'
R*Tree, each candidate tested with ST_Within). With several launchers (the build before and
this one) each launcher's pair is run in turn within every round, so that every build meets
the same load. Prints for each size and launcher the median wall time beside SpatiaLite's, the
ratio of the medians, the peak resident memory of both (wait4) and how each grows from the
smallest size to the largest, then the load of the machine.

    scripts/spatial_join_ratio.py [--rounds 5] [--sizes 100000,1000000]
                                  [--folder build/bench-data/join] label=path/to/zodavozi ...

The data is made by scripts/make_join_points.sh (once per size); the counties are those of
the shared fixtures (CV_FIXTURES, default ../shared/fixtures beside the checkout).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run_measured(command, text, home):
    """Wall seconds, peak resident kilobytes and the output of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, env=dict(os.environ, HOME=home))
    child.stdin.write(text)
    child.stdin.close()
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{command[0]} failed with status {code}")
    return seconds, usage.ru_maxrss, out.decode().strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--sizes", default="100000,1000000")
    parser.add_argument("--folder", default=os.path.join(HERE, "..", "build", "bench-data", "join"))
    parser.add_argument("launchers", nargs="+", help="label=path of a launcher")
    args = parser.parse_args()
    fixtures = os.environ.get("CV_FIXTURES") or os.path.join(HERE, "..", "..", "shared", "fixtures")
    if not os.path.exists(os.path.join(fixtures, "us", "counties.tab")):
        fixtures = "/work/shared/fixtures"
    counties = os.path.abspath(os.path.join(fixtures, "us", "counties.tab"))
    folder = os.path.abspath(args.folder)
    sizes = [int(s) for s in args.sizes.split(",")]
    for n in sizes:
        if not os.path.exists(os.path.join(folder, f"join{n}.sqlite")):
            subprocess.run([os.path.join(HERE, "make_join_points.sh"), folder, str(n)], check=True,
                           stdout=subprocess.DEVNULL)
    builds = [item.split("=", 1) for item in args.launchers]
    homes = tempfile.TemporaryDirectory(prefix="join-ratio-")
    peer_sql = ("SELECT count(*) FROM counties c, pts p WHERE p.ROWID IN (SELECT ROWID FROM SpatialIndex "
                "WHERE f_table_name = 'pts' AND search_frame = c.geom) AND ST_Within(p.geom, c.geom);\n")
    results = {}
    for round_ in range(args.rounds + 1):
        for n in sizes:
            tab = os.path.join(folder, f"pts{n}.tab")
            ours = (f'Open Table "{tab}" As pts\nOpen Table "{counties}" As counties\n'
                    'Select Count(*) From pts, counties Where pts.obj Within counties.obj Into r NoSelect\n'
                    'Print r.COL1\n').encode()
            peer = ["sqlite3", "-cmd", ".load mod_spatialite", os.path.join(folder, f"join{n}.sqlite")]
            for label, launcher in builds:
                home = os.path.join(homes.name, label)
                os.makedirs(home, exist_ok=True)
                a = run_measured([launcher], ours, home)
                b = run_measured(peer, peer_sql.encode(), os.path.join(homes.name, "sqlite3"))
                if a[2] != b[2]:
                    sys.exit(f"{label} counted {a[2]} at {n} points where SpatiaLite counted {b[2]}")
                # The first round only warms the file cache.
                if round_ > 0:
                    results.setdefault((label, n), ([], [])) [0].append(a)
                    results[(label, n)][1].append(b)
    for label, _ in builds:
        medians = {}
        for n in sizes:
            ours, theirs = results[(label, n)]
            wall = statistics.median(r[0] for r in ours)
            peer_wall = statistics.median(r[0] for r in theirs)
            medians[n] = (wall, peer_wall)
            print(f"{label} {n} points ({ours[0][2]} pairs): {wall * 1000:.0f} ms, SpatiaLite "
                  f"{peer_wall * 1000:.0f} ms, ratio {wall / peer_wall:.3f} (medians of {len(ours)}); "
                  f"peak {max(r[1] for r in ours) / 1024:.1f} MB, SpatiaLite {max(r[1] for r in theirs) / 1024:.1f} MB")
        if len(sizes) > 1:
            lo, hi = sizes[0], sizes[-1]
            print(f"{label} growth {lo} -> {hi}: {medians[hi][0] / medians[lo][0]:.2f}x, "
                  f"SpatiaLite {medians[hi][1] / medians[lo][1]:.2f}x")
    print(f"load {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
