#!/usr/bin/env python3
"""Reference table of the projection file's projected entries, made with PROJ (Debian
proj-bin and proj-data): for every projected entry of core/src/coordsys/data/corvane.PRJ,
the centre of its EPSG area of use and PROJ's coordinates of that point in the EPSG
system the entry is named by (its "\\p" code).

  python3 scripts/make_projection_file_reference.py

Writes core/tests/coordsys/data/projection_file_points.csv. The test reads each entry
back from the projection file, converts the point with the system's own projections and
compares: this checks the generator's mapping of EPSG methods and parameters (orders,
units, signs, the derived forms) against PROJ's reading of the same EPSG systems.

Longitudes are counted from the entry's prime meridian, as the system counts them.
"""
import csv
import math
import os
import re
import sqlite3
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRJ = os.path.join(ROOT, "core", "src", "coordsys", "data", "corvane.PRJ")
OUT = os.path.join(ROOT, "core", "tests", "coordsys", "data", "projection_file_points.csv")
DB = "/usr/share/proj/proj.db"


def proj_string(code):
    res = subprocess.run(["projinfo", "EPSG:%d" % code, "-o", "PROJ", "-q"], capture_output=True, text=True)
    if res.returncode != 0:
        return None
    text = res.stdout.strip().replace("+type=crs", "").strip()
    return text or None


def pm_degrees(text):
    m = re.search(r"\+pm=(\S+)", text)
    if not m:
        return 0.0
    # Named meridians as PROJ knows them, in degrees.
    named = {"paris": 2.33722917, "ferro": -17.6666666666667, "oslo": 10.7229166666667,
             "lisbon": -9.13190611111111, "stockholm": 18.0582777777778, "rome": 12.4523333333333,
             "bern": 7.43958333333333, "jakarta": 106.807719444444, "brussels": 4.36797222222222,
             "madrid": -3.68793888888889, "athens": 23.7163375, "bogota": -74.0809166666667}
    v = m.group(1)
    try:
        return float(v)
    except ValueError:
        return named.get(v.lower(), float("nan"))


def one(entry):
    code, extent = entry
    dst = proj_string(code)
    if not dst:
        return None
    south, north, west, east = extent
    if east < west:
        east += 360
    lon = (west + east) / 2
    if lon > 180:
        lon -= 360
    lat = (south + north) / 2
    # Both sides on the bare ellipsoid (no datum shift, no grids): only the projection.
    ellipsoid_of = {"WGS84": "WGS84", "NAD83": "GRS80", "NAD27": "clrk66", "OSGB36": "airy",
                    "potsdam": "bessel", "carthage": "clrk80ign", "hermannskogel": "bessel",
                    "ire65": "mod_airy", "nzgd49": "intl", "GGRS87": "GRS80"}
    kept = []
    for p in dst.split():
        if p.startswith("+datum="):
            e = ellipsoid_of.get(p.split("=", 1)[1])
            if not e:
                return None
            kept.append("+ellps=" + e)
        elif not p.startswith(("+towgs84", "+nadgrids", "+geoidgrids")):
            kept.append(p)
    dst = " ".join(kept)
    src = ["+proj=longlat"] + [p for p in kept if p.startswith(("+ellps", "+a=", "+b=", "+rf=", "+R=", "+pm="))]
    pm = pm_degrees(dst)
    if pm != pm:
        return None
    lon -= pm
    cmd = ["cs2cs", "-f", "%.9f"] + src + ["+to"] + dst.split()
    res = subprocess.run(cmd, input="%.10f %.10f\n" % (lon, lat), capture_output=True, text=True)
    if res.returncode != 0:
        return None
    out = res.stdout.split()
    try:
        x, y = float(out[0]), float(out[1])
    except (ValueError, IndexError):
        return None
    if not (math.isfinite(x) and math.isfinite(y)):
        return None
    return [code, "%.10f" % lon, "%.10f" % lat, "%.6f" % x, "%.6f" % y]


def main():
    entries = []
    for line in open(PRJ, encoding="cp1252"):
        m = re.match(r'^".*\\p(\d+)", (\d+),', line)
        if not m:
            continue
        typ = int(m.group(2)) % 1000
        if typ in (0, 1):
            continue
        entries.append(int(m.group(1)))
    db = sqlite3.connect(DB)
    extents = {}
    for code in entries:
        r = db.execute("select e.south_lat, e.north_lat, e.west_lon, e.east_lon from usage u join extent e on "
                       "e.auth_name=u.extent_auth_name and e.code=u.extent_code where u.object_table_name="
                       "'projected_crs' and u.object_auth_name='EPSG' and u.object_code=?", (str(code),)).fetchone()
        if r and None not in r:
            extents[code] = r
    work = [(c, extents[c]) for c in entries if c in extents]
    with ThreadPoolExecutor(max_workers=8) as pool:
        rows = [r for r in pool.map(one, work) if r]
    rows.sort()
    with open(OUT, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["code", "lon", "lat", "x", "y"])
        w.writerows(rows)
    print("%s: %d of %d projected entries" % (os.path.relpath(OUT, ROOT), len(rows), len(entries)), file=sys.stderr)


if __name__ == "__main__":
    main()
