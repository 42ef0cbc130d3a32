#!/usr/bin/python3
"""Reference table of Voronoi cells, made with qhull (Debian qhull-bin, its qvoronoi tool).

The points are the rows of the shared fixtures' expected/places.csv (the places as an
independent library read them, as WKT). Each point is mirrored across the four sides of
the points' bounding box and the whole set goes to `qvoronoi o`: the cell of an original
point is then exactly its Voronoi cell clipped to the box (the mirrored points put the
box's sides on the bisectors). The table keeps, for every place, its row, its position,
the number of corners of its clipped cell and the cell's area (shoelace, in degrees^2).

Writes core/tests/statements/data/voronoi_places_reference.csv with the columns
    row,x,y,corners,area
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
OUT = os.path.join(ROOT, "core", "tests", "statements", "data", "voronoi_places_reference.csv")


def clip(poly, x1, y1, x2, y2):
    """The convex cell (corners in any order) cut to the box, corners in order."""
    cx = sum(p[0] for p in poly) / len(poly)
    cy = sum(p[1] for p in poly) / len(poly)
    poly = sorted(poly, key=lambda p: math.atan2(p[1] - cy, p[0] - cx))
    for inside, cut in ((lambda p: p[0] >= x1, lambda a, b: (x1, a[1] + (b[1] - a[1]) * (x1 - a[0]) / (b[0] - a[0]))),
                        (lambda p: p[0] <= x2, lambda a, b: (x2, a[1] + (b[1] - a[1]) * (x2 - a[0]) / (b[0] - a[0]))),
                        (lambda p: p[1] >= y1, lambda a, b: (a[0] + (b[0] - a[0]) * (y1 - a[1]) / (b[1] - a[1]), y1)),
                        (lambda p: p[1] <= y2, lambda a, b: (a[0] + (b[0] - a[0]) * (y2 - a[1]) / (b[1] - a[1]), y2))):
        out = []
        for k in range(len(poly)):
            a, b = poly[k - 1], poly[k]
            if inside(b):
                if not inside(a):
                    out.append(cut(a, b))
                out.append(b)
            elif inside(a):
                out.append(cut(a, b))
        poly = out
    # corners closer than 1e-9 are one corner
    kept = []
    for p in poly:
        if not kept or abs(p[0] - kept[-1][0]) > 1e-9 or abs(p[1] - kept[-1][1]) > 1e-9:
            kept.append(p)
    if len(kept) > 1 and abs(kept[0][0] - kept[-1][0]) <= 1e-9 and abs(kept[0][1] - kept[-1][1]) <= 1e-9:
        kept.pop()
    return kept


def main():
    places = []
    with open(os.path.join(FIXTURES, "expected", "places.csv"), newline="", encoding="utf-8") as f:
        reader = csv.reader(f)
        next(reader)
        for n, rec in enumerate(reader, start=1):
            m = re.match(r"POINT \((\S+) (\S+)\)", rec[0])
            places.append((n, float(m.group(1)), float(m.group(2))))
    xs = [p[1] for p in places]
    ys = [p[2] for p in places]
    x1, x2, y1, y2 = min(xs), max(xs), min(ys), max(ys)
    pts = [(x, y) for _, x, y in places]
    mirrored = list(pts)
    seen = set(pts)
    for q in [(2 * x1 - x, y) for x, y in pts] + [(2 * x2 - x, y) for x, y in pts] + \
            [(x, 2 * y1 - y) for x, y in pts] + [(x, 2 * y2 - y) for x, y in pts]:
        if q not in seen:  # a point on a side of the box is its own mirror
            seen.add(q)
            mirrored.append(q)
    text = "2\n%d\n" % len(mirrored) + "".join("%.9f %.9f\n" % p for p in mirrored)
    out = subprocess.run(["qvoronoi", "o"], input=text, capture_output=True, text=True, check=True).stdout
    lines = out.strip().split("\n")
    nv, nr = int(lines[1].split()[0]), int(lines[1].split()[1])
    verts = [tuple(float(v) for v in lines[2 + i].split()) for i in range(nv)]
    regions = [[int(v) for v in lines[2 + nv + i].split()[1:]] for i in range(nr)]
    rows = []
    for i, (n, x, y) in enumerate(places):
        reg = regions[i]
        if 0 in reg:
            sys.exit("cell of row %d is not bounded" % n)
        poly = clip([verts[v] for v in reg], x1, y1, x2, y2)
        area = 0.0
        for k in range(len(poly)):
            ax, ay = poly[k]
            bx, by = poly[(k + 1) % len(poly)]
            area += ax * by - bx * ay
        rows.append([n, "%.6f" % x, "%.6f" % y, len(poly), "%.9f" % (abs(area) / 2)])
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["row", "x", "y", "corners", "area"])
        w.writerows(rows)
    total = sum(float(r[4]) for r in rows)
    print("%d cells, total area %.6f, box %.6f, written to %s" % (len(rows), total, (x2 - x1) * (y2 - y1), OUT),
          file=sys.stderr)


if __name__ == "__main__":
    main()
