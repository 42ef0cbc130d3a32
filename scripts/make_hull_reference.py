#!/usr/bin/python3
"""Reference table of convex hulls, made with qhull (Debian qhull-bin, its qconvex tool).

For every row of the shared fixtures' expected/countries.csv and expected/states.csv
(the objects as an independent library read them, as WKT), the vertices of the object
go to `qconvex Fx`, which lists the hull's extreme points; the table keeps their count,
the area of the hull polygon (shoelace, in the coordinate units) and its bounds.

Writes core/tests/objects/data/hull_reference.csv with the columns
    table,row,vertices,area,xmin,ymin,xmax,ymax
The tests read only the committed table; they never run qhull.
"""
import csv
import math
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(os.path.dirname(ROOT), "shared", "fixtures")
OUT = os.path.join(ROOT, "core", "tests", "objects", "data", "hull_reference.csv")


def points_of(wkt):
    return [(float(x), float(y)) for x, y in re.findall(r"(-?[\d.]+(?:e-?\d+)?) (-?[\d.]+(?:e-?\d+)?)", wkt)]


def hull(points):
    text = "2\n%d\n" % len(points) + "".join("%.9f %.9f\n" % p for p in points)
    out = subprocess.run(["qconvex", "Fx"], input=text, capture_output=True, text=True, check=True).stdout
    lines = out.split()
    count = int(lines[0])
    idx = [int(v) for v in lines[1:1 + count]]
    hp = [points[i] for i in idx]
    cx = sum(p[0] for p in hp) / len(hp)
    cy = sum(p[1] for p in hp) / len(hp)
    hp.sort(key=lambda p: math.atan2(p[1] - cy, p[0] - cx))
    area = 0.0
    for i in range(len(hp)):
        x1, y1 = hp[i]
        x2, y2 = hp[(i + 1) % len(hp)]
        area += x1 * y2 - x2 * y1
    return hp, abs(area) / 2


def main():
    rows = []
    for table in ("countries", "states"):
        with open(os.path.join(FIXTURES, "expected", table + ".csv"), newline="", encoding="utf-8") as f:
            reader = csv.reader(f)
            next(reader)
            for n, rec in enumerate(reader, start=1):
                wkt = rec[0]
                if not wkt:
                    continue
                pts = sorted(set(points_of(wkt)))
                if len(pts) < 3:
                    continue
                hp, area = hull(pts)
                xs = [p[0] for p in hp]
                ys = [p[1] for p in hp]
                rows.append([table, n, len(hp), "%.9f" % area, "%.6f" % min(xs), "%.6f" % min(ys),
                             "%.6f" % max(xs), "%.6f" % max(ys)])
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["table", "row", "vertices", "area", "xmin", "ymin", "xmax", "ymax"])
        w.writerows(rows)
    print("%d hulls written to %s" % (len(rows), OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
