#!/usr/bin/python3
"""The prism map of the 3,230 counties at 1024 x 768, made and drawn by the program
(bench_map3d of a Release build with CV_BUILD_BENCH) and by VTK's own extrusion of the same
regions from Python (scripts/map3d_vtk_prisms.py, GDAL reading the table), interleaved:
each round runs both, each in a fresh process, the one first that went second in the round
before. Each process makes and draws the map once, cold, and times it itself; its peak
memory is the whole process's (the program's benchmark with the counties' flat map open,
the script with VTK and GDAL loaded). Then the program's updates of 58 rows and of one row
(the window following the table change) are timed by the benchmark's own repetitions.

    scripts/bench_map3d.py BUILD_DIR [ROUNDS [BUILD_BEFORE]]   (CV_TEST_DISPLAY set, scripts/servers/xvfb.sh)

A second build (one made before a change) takes its turn in the same rounds, its ratio to
the script printed beside the first's, and its updates are timed after the first's.

Prints the medians (and the spread) of both, their ratio, both peaks and the machine's load
before and after."""
import json
import os
import statistics
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.environ.get("CV_FIXTURES", "/work/shared/fixtures")
CAMERA = "0,-4000000,5000000,0,1700000,0,0,0,1"


def run(argv, env):
    """Runs argv; returns its standard output and its peak resident memory in MiB."""
    with subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env) as p:
        out = p.stdout.read().decode()
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit("%s failed (%d)" % (argv[0], p.returncode))
    return out, usage.ru_maxrss / 1024.0


def ours(build, env):
    env = dict(env, LD_LIBRARY_PATH=os.path.join(build, "lib"))
    out, peak = run([os.path.join(build, "bin", "bench_map3d"), "--benchmark_filter=^PrismMapOfCountiesMadeAndDrawn$",
                     "--benchmark_min_time=0.01", "--benchmark_format=json"], env)
    runs = json.loads(out)["benchmarks"]
    if not runs or runs[0].get("error_occurred"):
        sys.exit("bench_map3d: " + (runs[0].get("error_message", "no run") if runs else "no run"))
    return runs[0]["real_time"] / 1000.0, peak


def peer(env):
    out, peak = run(["/usr/bin/python3", os.path.join(here, "map3d_vtk_prisms.py"), os.path.join(fixtures, "us", "counties.tab"),
                     "area_sqdeg", "100000", "1024", "768", CAMERA, "", "1"], env)
    return float(out.split()[0]), peak


def describe(values):
    return "%.3f s (%.3f-%.3f)" % (statistics.median(values), min(values), max(values))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    builds = {"ours": build}
    if len(sys.argv) > 3:
        builds["before"] = sys.argv[3]
    display = os.environ.get("CV_TEST_DISPLAY")
    if not display:
        sys.exit("start scripts/servers/xvfb.sh first (CV_TEST_DISPLAY)")
    env = dict(os.environ, DISPLAY=display, MESA_SHADER_CACHE_DISABLE="true")
    load = os.getloadavg()
    names = list(builds) + ["peer"]
    times = {who: [] for who in names}
    peaks = {who: [] for who in names}
    for i in range(rounds):
        order = names if i % 2 == 0 else names[::-1]
        for who in order:
            t, m = ours(builds[who], env) if who in builds else peer(env)
            times[who].append(t)
            peaks[who].append(m)
    print("rounds %d, load %.1f %.1f %.1f before" % ((rounds,) + load))
    print("python3-vtk9 made and drawn %s, peak %.0f MiB" % (describe(times["peer"]), max(peaks["peer"])))
    for who in builds:
        ratios = [a / b for a, b in zip(times[who], times["peer"])]
        print("bench_map3d (%s) made and drawn %s, peak %.0f MiB" % (who, describe(times[who]), max(peaks[who])))
        print("  ratio of medians %.3fx (per round %.3f-%.3f, median %.3f)" %
              (statistics.median(times[who]) / statistics.median(times["peer"]), min(ratios), max(ratios),
               statistics.median(ratios)))
    for who, where in builds.items():
        out, peak = run([os.path.join(where, "bin", "bench_map3d"), "--benchmark_filter=Updated",
                         "--benchmark_repetitions=%d" % rounds, "--benchmark_format=json"],
                        dict(env, LD_LIBRARY_PATH=os.path.join(where, "lib")))
        for b in json.loads(out)["benchmarks"]:
            if b.get("aggregate_name") == "median":
                print("%s (%s): median %.1f ms a change (CPU %.1f ms), peak %.0f MiB" %
                      (b["run_name"], who, b["real_time"], b["cpu_time"], peak))
    print("load %.1f %.1f %.1f after" % os.getloadavg())


if __name__ == "__main__":
    main()
