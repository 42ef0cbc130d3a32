#!/usr/bin/env python3
"""Reference table of MGRS grid references, made with GeographicLib's GeoConvert (Debian
package geographiclib-tools).

  python3 scripts/make_mgrs_reference.py

Writes core/tests/coordsys/data/mgrs.csv with, for each point (longitude, latitude on
WGS 84):
- mgrs_mm: GeoConvert's reference to the millimetre (eight digits a coordinate); the test
  rounds it itself to the system's precisions (to the nearest, halves to even), since
  GeoConvert truncates as the standard does;
- mgrs: GeoConvert's reference to the metre (five digits), and corner_lon, corner_lat:
  the south-west corner of that one-metre square (GeoConvert -n), which the system's
  reading of the text must give back.

Points: a world grid that avoids the band and zone edges, the band edges of the system's
own rules (84 north is UTM, beyond is UPS; 80 south is UTM band C), the Norway and
Svalbard zone exceptions, both poles' lettering, the antimeridian and the zone edges, and
the 100 km square lines.
"""
import csv
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "tests", "coordsys", "data", "mgrs.csv")


def geoconvert(args, lines):
    res = subprocess.run(["GeoConvert"] + args, input="\n".join(lines) + "\n", capture_output=True, text=True,
                         check=True)
    return res.stdout.strip().split("\n")


def points():
    pts = []
    lat = -89.3
    while lat < 90:
        lon = -179.55
        while lon < 180:
            pts.append((round(lon, 4), round(lat, 4)))
            lon += 12.7
        lat += 6.9
    specials = [
        (10.5, 84.0), (100.25, 84.0), (10.5, 84.0001), (-150.5, 84.5), (20.5, -80.0), (20.5, -80.0001),
        (-120.5, -85.25), (45.5, 89.9), (-135.5, -89.9), (0.5, 86.0), (-0.5, 86.0), (0.5, -82.0), (-0.5, -82.0),
        (15.5, 0.0), (15.5, -0.00001), (2.9, 60.0), (3.1, 60.0), (11.9, 60.0), (12.1, 60.0), (2.9, 55.9),
        (8.9, 75.0), (9.1, 75.0), (20.9, 75.0), (21.1, 78.0), (32.9, 80.0), (33.1, 80.0), (41.9, 80.0), (42.1, 80.0),
        (179.9, 10.0), (-179.9, -10.0), (174.7633, -36.8485), (-74.0445, 40.6892), (151.2153, -33.8568),
        (2.2945, 48.8584), (139.6917, 35.6895), (-43.2105, -22.9519), (37.6173, 55.7558), (-0.1276, 51.5072),
    ]
    pts += specials
    # The antimeridian, where +180 is zone 1's western edge (as -180), and the edges of
    # zones, each at the edge and a hair to the west.
    for lat in (-79.5, -50.0, -10.0, 0.5, 10.0, 45.0, 83.5):
        pts += [(180.0, lat), (-180.0, lat), (179.9999999, lat), (-179.9999999, lat)]
    for lon, lat in ((-174.0, 10.0), (-6.0, -30.0), (0.0, 45.0), (6.0, 52.0), (174.0, -40.0), (120.0, 70.0)):
        pts += [(lon, lat), (lon - 1e-7, lat)]
    # Points that sit close to 100 km square lines of their zone (the letters change there).
    for lon, lat in ((9.0006, 45.0), (-3.0, 8.98), (27.0, -17.99), (-87.0, 33.3)):
        pts.append((lon, lat))
    return pts


def main():
    pts = points()
    lines = ["%.10f %.10f" % (lat, lon) for lon, lat in pts]
    mm = geoconvert(["-m", "-p", "3"], lines)
    m = geoconvert(["-m", "-p", "0"], lines)
    corners = geoconvert(["-n", "-p", "9"], m)
    rows = []
    for (lon, lat), a, b, c in zip(pts, mm, m, corners):
        clat, clon = c.split()[:2]
        rows.append(["%.10f" % lon, "%.10f" % lat, a.strip(), b.strip(), clon, clat])
    with open(OUT, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["lon", "lat", "mgrs_mm", "mgrs", "corner_lon", "corner_lat"])
        w.writerows(rows)
    print("%s: %d rows" % (os.path.relpath(OUT, ROOT), len(rows)), file=sys.stderr)


if __name__ == "__main__":
    main()
