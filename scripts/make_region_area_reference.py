#!/usr/bin/env python3
"""Regions whose rings overlap, nest or come in any order, and the areas GDAL/OGR (Debian
gdal-bin, ogrinfo with the SQLite dialect as the oracle) gives them.

Writes core/tests/statements/data/region_areas/NAME.cvf and NAME.cvd (one region each,
in the interchange pair, which OGR reads as MapInfo interchange) and
core/tests/statements/data/region_areas/reference.csv (name,area in square metres). OGR
builds polygons from the rings by containment, as the table's own normalisation does:
a ring inside another is its hole, an island in a hole is a polygon of its own, and
polygons that overlap each count whole. No test runs GDAL.
Usage: scripts/make_region_area_reference.py
"""
import os
import shutil
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "core", "tests", "statements", "data", "region_areas")

SQUARE = [(0, 0), (10, 0), (10, 10), (0, 10)]
CASES = {
    "overlap": [SQUARE, [(5, 5), (15, 5), (15, 15), (5, 15)]],
    "hole": [SQUARE, [(2, 2), (4, 2), (4, 4), (2, 4)]],
    "hole_first": [[(2, 2), (4, 2), (4, 4), (2, 4)], SQUARE],
    "island": [SQUARE, [(1, 1), (9, 1), (9, 9), (1, 9)], [(3, 3), (5, 3), (5, 5), (3, 5)]],
    "two_holes": [[(0, 0), (20, 0), (20, 20), (0, 20)], [(1, 1), (10, 1), (10, 10), (1, 10)],
                  [(12, 12), (14, 12), (14, 14), (12, 14)]],
    "beside_concave": [[(0, 0), (10, 0), (10, 10), (8, 10), (8, 2), (2, 2), (2, 10), (0, 10)],
                       [(3, 5), (7, 5), (7, 8), (3, 8)]],
    "overlap_with_holes": [SQUARE, [(2, 2), (4, 2), (4, 4), (2, 4)], [(6, 6), (16, 6), (16, 16), (6, 16)],
                           [(12, 12), (14, 12), (14, 14), (12, 14)]],
}


def interchange(rings):
    out = ['Version 300\nCharset "Neutral"\nDelimiter ","\n'
           'CoordSys NonEarth Units "m" Bounds (-100, -100) (100, 100)\nColumns 1\n  id Integer\nData\n\n']
    out.append("Region %d\n" % len(rings))
    for ring in rings:
        out.append("  %d\n" % (len(ring) + 1))
        for x, y in ring + [ring[0]]:
            out.append("%g %g\n" % (x, y))
    return "".join(out)


def main():
    os.makedirs(DATA, exist_ok=True)
    lines = ["name,area"]
    with tempfile.TemporaryDirectory() as tmp:
        for name, rings in CASES.items():
            text = interchange(rings)
            for folder, ext in ((DATA, ("cvf", "cvd")), (tmp, ("mif", "mid"))):
                with open(os.path.join(folder, name + "." + ext[0]), "w", newline="\n") as f:
                    f.write(text)
                with open(os.path.join(folder, name + "." + ext[1]), "w", newline="\n") as f:
                    f.write("1\n")
            out = subprocess.run(["ogrinfo", "-q", "-dialect", "SQLite", "-sql",
                                  "SELECT ST_Area(geometry) AS a FROM \"%s\"" % name,
                                  os.path.join(tmp, name + ".mif")],
                                 capture_output=True, text=True, check=True).stdout
            area = [l.split("=")[1].strip() for l in out.splitlines() if "a (Real)" in l][0]
            lines.append("%s,%s" % (name, area))
    with open(os.path.join(DATA, "reference.csv"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
