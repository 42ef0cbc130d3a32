#!/usr/bin/env python3
"""Whole runs of raster work against GDAL's own programs, timed alternately.

Each kind of work is a batch of statements run by the launcher and the GDAL program that does
the same work, run one after the other in pairs (the launcher first, then the peer), in blocks
that alternate between the launchers given (the build before and this one), so that each meets
the same load. Prints for each the median wall times, the ratio of the medians, the mean and
CPU ratios (user + system, from wait4) and the peak resident memory of both (ru_maxrss).

    scripts/raster_time_ratio.py [--blocks 5] [--pairs 10]
                                 [--work relief|warp-near|warp-cubic|albers-near|albers-cubic]
                                 [--size 1024] [--emit FOLDER] label=path/to/zodavozi ...

relief: Open Table of a 2,000 x 2,000 Float32 GeoTIFF grid and Relief Shade Grid with the
default light, against `gdaldem hillshade -alg ZevenbergenThorne` of the same file (the grid
and its .TAB made by scripts/make_relief_bench_dem.sh into build/bench-data/). Each run
starts from the grid's own .TAB.
warp-near, warp-cubic: a 4,000 x 4,000 RGB GeoTIFF in UTM zone 32 (scripts/make_raster_bench_image.sh
build/bench-data/utm_4k.tif 4000) shown in a longitude/latitude map of 1024 x 768 pixels that
reprojects images, saved as a PNG, against `gdalwarp -t_srs EPSG:4326 -ts 1024 768` of the same
ground into a GeoTIFF, both by the nearest neighbour or both by cubic convolution.
albers-near, albers-cubic: a 4,000 x 4,000 RGB GeoTIFF in longitude and latitude over the
conterminous states (scripts/make_raster_lonlat_bench_image.sh) shown whole in the states'
Albers system and saved as a PNG of --size x 3/4 --size pixels, against `gdalwarp -t_srs
<Albers> -ts` of the same ground at the same size.

--emit FOLDER writes the launcher's input (work.txt) and the peer's command (peer.sh) instead,
for a timer that pairs whole processes, e.g.
    sh -c 'exec build/rel/bin/zodavozi < FOLDER/work.txt' against FOLDER/peer.sh
"""
import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DATA = "build/bench-data"


def run(command, text, home, folder):
    """Wall seconds, CPU seconds and peak memory (KB) of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, env=dict(os.environ, HOME=home), cwd=folder)
    child.stdin.write(text)
    child.stdin.close()
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed with status {os.waitstatus_to_exitcode(status)}")
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def relief_work(folder):
    dem = os.path.abspath(os.path.join(DATA, "dem_2k.tif"))
    if not os.path.exists(dem):
        subprocess.run(["scripts/make_relief_bench_dem.sh", dem], check=True, stdout=subprocess.DEVNULL)
    tab = dem[:-4] + ".TAB"
    shutil.copy(dem, os.path.join(folder, "dem.tif"))
    with open(tab) as f:
        text = f.read().replace(f'File "{os.path.basename(dem)}"', 'File "dem.tif"')
    with open(os.path.join(folder, "dem.TAB.orig"), "w") as f:
        f.write(text)

    def before():
        shutil.copy(os.path.join(folder, "dem.TAB.orig"), os.path.join(folder, "dem.TAB"))

    text = (f'Open Table "{folder}/dem.TAB" As dem\n'
            'Relief Shade Grid dem Horizontal 135 Vertical 45 Scale 50\n').encode()
    peer = ["gdaldem", "hillshade", "-q", "-alg", "ZevenbergenThorne", "-az", "315", "-alt", "45",
            f"{folder}/dem.tif", f"{folder}/gdaldem.tif"]
    return text, peer, before


def warp_work(folder, method):
    image = os.path.abspath(os.path.join(DATA, "utm_4k.tif"))
    if not os.path.exists(image):
        subprocess.run(["scripts/make_raster_bench_image.sh", image, "4000"], check=True,
                       stdout=subprocess.DEVNULL)
    ours = {"near": "NearestNeighbor", "cubic": "CubicConvolution"}[method]
    # The image's ground (12 km of UTM zone 32) and a little around it, at the map's aspect.
    view = (11.4266946986, 45.025, 11.6533053014, 45.145)
    text = (f'Register Table "{image}" Type "Raster" ControlPoints (694000, 5000000) (0, 0), '
            '(706000, 5000000) (4000, 0), (694000, 4991000) (0, 4000) '
            'CoordSys Earth Projection 8, 104, "m", 9, 0, 0.9996, 500000, 0 '
            f'Into "{folder}/image.tab"\n'
            f'Open Table "{folder}/image.tab" As image\n'
            'Map From image Width 1024 Units "pt" Height 768 Units "pt"\n'
            f'Set Map CoordSys Earth Projection 1, 104 Image Reprojection Always Resampling {ours}\n'
            # The map's zoom in degrees is measured as the map measures distances; 0.161
            # shows the same ground as the peer's box (the image 690 pixels wide in both).
            f'Set Map Center ({(view[0] + view[2]) / 2}, {(view[1] + view[3]) / 2}) '
            'Zoom 0.161 Units "degree"\n'
            f'Save Window FrontWindow() As "{folder}/map.png" Type "PNG" Width 1024 Units "pt" '
            'Height 768 Units "pt" Resolution 72\n').encode()
    peer = ["gdalwarp", "-q", "-overwrite", "-t_srs", "EPSG:4326", "-r", method, "-ts", "1024", "768",
            "-te", *[str(v) for v in view], image, f"{folder}/gdalwarp.tif"]
    return text, peer, lambda: None


ALBERS = "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +datum=WGS84 +units=m"


def albers_work(folder, method, size):
    image = os.path.abspath(os.path.join(DATA, "lonlat_4k.tif"))
    if not os.path.exists(image):
        subprocess.run(["scripts/make_raster_lonlat_bench_image.sh", image, "4000"], check=True,
                       stdout=subprocess.DEVNULL)
    ours = {"near": "NearestNeighbor", "cubic": "CubicConvolution"}[method]
    # The whole image in the states' Albers system, 6,000 km across at the map's aspect.
    cx, cy, across = 49377.0, 1724394.0, 6000000.0
    view = (cx - across / 2, cy - across * 3 / 8, cx + across / 2, cy + across * 3 / 8)
    text = (f'Register Table "{image}" Type "Raster" ControlPoints (-125, 50) (0, 0), '
            '(-66, 50) (4000, 0), (-125, 24) (0, 4000) CoordSys Earth Projection 1, 104 '
            f'Into "{folder}/image.tab"\n'
            f'Open Table "{folder}/image.tab" As image\n'
            'Map From image Width 1024 Units "pt" Height 768 Units "pt"\n'
            'Set Map CoordSys Earth Projection 9, 104, "m", -96, 23, 29.5, 45.5, 0, 0 '
            f'Image Reprojection Always Resampling {ours} Center ({cx}, {cy}) '
            f'Zoom {across / 1000} Units "km" Distance Type Cartesian\n'
            f'Save Window FrontWindow() As "{folder}/map.png" Type "PNG" Width 1024 Units "pt" '
            f'Height 768 Units "pt" Resolution {72 * size // 1024}\n').encode()
    peer = ["gdalwarp", "-q", "-overwrite", "-t_srs", ALBERS, "-r", method, "-ts", str(size), str(size * 3 // 4),
            "-te", *[str(v) for v in view], image, f"{folder}/gdalwarp.tif"]
    return text, peer, lambda: None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--blocks", type=int, default=5)
    parser.add_argument("--pairs", type=int, default=10)
    parser.add_argument("--work", default="relief", choices=["relief", "warp-near", "warp-cubic", "albers-near", "albers-cubic"])
    parser.add_argument("--size", type=int, default=1024,
                        help="albers-*: the saved picture's width in pixels (its height three quarters)")
    parser.add_argument("--emit", metavar="FOLDER",
                        help="write the work into FOLDER (work.txt for the launcher's input, peer.sh) "
                             "and stop, for timing by other means")
    parser.add_argument("launchers", nargs="*", help="label=path of a launcher")
    args = parser.parse_args()
    os.makedirs(DATA, exist_ok=True)
    scratch = tempfile.TemporaryDirectory(prefix="raster-ratio-")
    folder = os.path.abspath(args.emit) if args.emit else os.path.join(scratch.name, "work")
    os.makedirs(folder, exist_ok=True)
    kind, _, method = args.work.partition("-")
    if kind == "relief":
        text, peer, before = relief_work(folder)
    elif kind == "albers":
        text, peer, before = albers_work(folder, method, args.size)
    else:
        text, peer, before = warp_work(folder, method)
    if args.emit:
        with open(os.path.join(folder, "work.txt"), "wb") as f:
            f.write(text)
        with open(os.path.join(folder, "peer.sh"), "w") as f:
            f.write("#!/bin/sh\nexec " + " ".join(shlex.quote(word) for word in peer) + "\n")
        os.chmod(os.path.join(folder, "peer.sh"), 0o755)
        return
    builds = [item.split("=", 1) for item in args.launchers]
    results = {label: ([], []) for label, _ in builds}
    for block in range(args.blocks):
        for label, launcher in builds:
            home = os.path.join(scratch.name, "home-" + label)
            os.makedirs(home, exist_ok=True)
            for pair in range(args.pairs):
                before()
                ours = run([os.path.abspath(launcher)], text, home, folder)
                theirs = run(peer, b"", os.path.join(scratch.name, "home-peer"), folder)
                # The first pairs only warm the file cache.
                if block > 0 or pair >= 2:
                    results[label][0].append(ours)
                    results[label][1].append(theirs)
    for label, (ours, theirs) in results.items():
        wall = statistics.median(r[0] for r in ours)
        peer_wall = statistics.median(r[0] for r in theirs)
        cpu = statistics.median(r[1] for r in ours) / statistics.median(r[1] for r in theirs)
        mean = statistics.mean(r[0] for r in ours) / statistics.mean(r[0] for r in theirs)
        memory = max(r[2] for r in ours) / 1024
        peer_memory = max(r[2] for r in theirs) / 1024
        print(f"{args.work} {label}: {wall * 1000:.1f} ms, {peer[0]} {peer_wall * 1000:.1f} ms over {len(ours)} pairs; "
              f"ratio {wall / peer_wall:.3f} (median wall), {mean:.3f} (mean wall), {cpu:.3f} (CPU); "
              f"peak memory {memory:.0f} MiB, {peer[0]} {peer_memory:.0f} MiB")
    print(f"load {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
