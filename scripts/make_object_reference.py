#!/usr/bin/python3
"""Reference tables for the object measures, made with outside tools.

Writes, under core/tests/objects/data/:
  sphere_areas.csv   spherical areas and perimeters of the world countries (by row of the
                     shared fixtures' expected/countries.csv) measured by GeographicLib's
                     Planimeter on the sphere of radius 6370997 m;
  planar_states.csv  planar areas and perimeters of the US states (expected/states.csv,
                     projected metres) measured by GEOS;
  planar_shapes.csv  hand-made integer shapes with their GEOS area and length, the point
                     inside a region that the centroid rule gives (first two crossings of
                     the horizontal line through the ring's bounding-box centre, found
                     with GEOS), and probe points classified by GEOS.

Needs python3-shapely (GEOS) and geographiclib-tools (Planimeter), installed by hand:
    apt-get install python3-shapely geographiclib-tools
The tests read only the committed tables.
"""
import csv
import math
import os
import random
import subprocess
import sys

from shapely import wkt as shapely_wkt
from shapely.geometry import LineString, MultiPolygon, Point, Polygon, MultiPoint

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "tests", "objects", "data")
FIXTURES = os.environ.get("CV_FIXTURES", os.path.join(os.path.dirname(ROOT), "shared", "fixtures"))
RADIUS = 6370997


def polygons_of(geom):
    if isinstance(geom, Polygon):
        return [geom]
    if isinstance(geom, MultiPolygon):
        return list(geom.geoms)
    return []


def planimeter(rings):
    """Area (m^2, absolute) and perimeter (m) of each ring on the sphere."""
    text = "\n\n".join("\n".join("%.9f %.9f" % (x, y) for x, y in ring[:-1]) for ring in rings)
    out = subprocess.run(
        ["Planimeter", "-w", "-e", str(RADIUS), "0", "-p", "6"],
        input=text + "\n", capture_output=True, text=True, check=True).stdout
    result = []
    for line in out.strip().splitlines():
        n, perimeter, area = line.split()
        result.append((abs(float(area)), float(perimeter)))
    if len(result) != len(rings):
        sys.exit("Planimeter returned %d results for %d rings" % (len(result), len(rings)))
    return result


def comparable(ring):
    # Rings that cross the antimeridian or reach the poles are drawn in longitude/
    # latitude space; the shortest geodesics that Planimeter follows would take another
    # way, so such rows are left out.
    xs = [p[0] for p in ring]
    ys = [p[1] for p in ring]
    return max(xs) - min(xs) < 180 and max(abs(y) for y in ys) < 89 and \
        min(xs) > -180 and max(xs) < 180


def sphere_areas():
    path = os.path.join(FIXTURES, "expected", "countries.csv")
    rows = []
    with open(path, newline="", encoding="utf-8") as f:
        for index, row in enumerate(csv.DictReader(f), start=1):
            polys = polygons_of(shapely_wkt.loads(row["WKT"]))
            rings, signs = [], []
            for poly in polys:
                rings.append(list(poly.exterior.coords))
                signs.append(1)
                for hole in poly.interiors:
                    rings.append(list(hole.coords))
                    signs.append(-1)
            if not rings or not all(comparable(r) for r in rings):
                continue
            measures = planimeter(rings)
            area = sum(s * a for s, (a, _) in zip(signs, measures))
            perimeter = sum(p for _, p in measures)
            rows.append((index, row["code"], len(rings), "%.3f" % area, "%.6f" % perimeter))
    with open(os.path.join(OUT, "sphere_areas.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["row", "code", "rings", "area_m2", "perimeter_m"])
        w.writerows(rows)
    return len(rows)


def planar_states():
    path = os.path.join(FIXTURES, "expected", "states.csv")
    rows = []
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            geom = shapely_wkt.loads(row["WKT"])
            perimeter = sum(p.exterior.length + sum(h.length for h in p.interiors)
                            for p in polygons_of(geom))
            rows.append((row["fips"], "%.3f" % geom.area, "%.6f" % perimeter))
    with open(os.path.join(OUT, "planar_states.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["fips", "area_m2", "perimeter_m"])
        w.writerows(rows)
    return len(rows)


def centroid_rule(poly, whole):
    """The point on the horizontal line through the first ring's box centre, between the
    first two crossings with the first polygon, when the box centre itself is not inside
    the whole region."""
    x1, y1, x2, y2 = poly.exterior.bounds
    cx, cy = int((x1 + x2) / 2), int((y1 + y2) / 2)  # truncation toward zero
    if whole.covers(Point(cx, cy)):
        return cx, cy
    line = LineString([(x1 - 10, cy), (x2 + 10, cy)])
    hits = poly.boundary.intersection(line)
    xs = sorted(int(p.x) if p.x >= 0 else -int(-p.x) for p in getattr(hits, "geoms", [hits]))
    if len(xs) >= 2:
        return int((xs[0] + xs[1]) / 2), cy
    return cx, cy


SHAPES = [
    ("square", "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))"),
    ("square_hole", "POLYGON ((0 0, 0 100, 100 100, 100 0, 0 0), (20 20, 40 20, 40 40, 20 40, 20 20))"),
    ("u_shape", "POLYGON ((0 0, 0 101, 30 101, 30 31, 70 31, 70 101, 100 101, 100 0, 0 0))"),
    ("c_shape", "POLYGON ((0 0, 0 90, 90 90, 90 70, 20 70, 20 21, 90 21, 90 0, 0 0))"),
    ("star", "POLYGON ((500 1000, 612 654, 976 654, 682 440, 794 94, 500 308, 206 94, 318 440, 24 654, 388 654, 500 1000))"),
    ("two_islands", "MULTIPOLYGON (((0 0, 0 50, 50 50, 50 0, 0 0)), ((100 100, 100 130, 170 130, 170 100, 100 100)))"),
    ("island_in_hole", "MULTIPOLYGON (((0 0, 0 300, 300 300, 300 0, 0 0), (50 50, 250 50, 250 250, 50 250, 50 50)), ((100 100, 100 200, 200 200, 200 100, 100 100)))"),
    ("u_with_hole", "POLYGON ((0 0, 0 101, 30 101, 30 31, 70 31, 70 101, 100 101, 100 0, 0 0), (5 41, 25 41, 25 61, 5 61, 5 41))"),
    ("big_grid", "POLYGON ((-1000000 -1000000, -1000000 999999, 1000001 999999, 1000001 -1000000, -1000000 -1000000))"),
    ("zigzag_line", "LINESTRING (0 0, 30 40, 60 0, 90 40, 120 0)"),
    ("two_lines", "MULTILINESTRING ((0 0, 3 4), (10 10, 10 20, 25 20))"),
    ("multipoint", "MULTIPOINT ((0 0), (10 0), (10 10), (0 10), (4 6))"),
]


def planar_shapes():
    rng = random.Random(12)
    rows = []
    for name, text in SHAPES:
        geom = shapely_wkt.loads(text)
        area = geom.area
        if isinstance(geom, (Polygon, MultiPolygon)):
            length = sum(p.exterior.length + sum(h.length for h in p.interiors)
                         for p in polygons_of(geom))
            # The centroid rule works on the largest ring's polygon, which sorts first.
            first = max(polygons_of(geom), key=lambda p: Polygon(p.exterior).area)
            cx, cy = centroid_rule(first, geom)
            x1, y1, x2, y2 = [int(v) for v in geom.bounds]
            probes = []
            while len(probes) < 16:
                p = Point(rng.randint(x1 - 5, x2 + 5), rng.randint(y1 - 5, y2 + 5))
                if geom.boundary.distance(p) < 1e-9:
                    continue
                probes.append("%d %d %d" % (p.x, p.y, 1 if geom.contains(p) else 0))
            probe_text = ";".join(probes)
        elif isinstance(geom, MultiPoint):
            length = 0.0
            mx = sum(p.x for p in geom.geoms) / len(geom.geoms)
            my = sum(p.y for p in geom.geoms) / len(geom.geoms)
            near = min(geom.geoms, key=lambda p: math.hypot(p.x - mx, p.y - my))
            cx, cy = int(near.x), int(near.y)
            probe_text = ""
        else:
            length = geom.length
            cx = cy = 0
            probe_text = ""
        rows.append((name, text, "%.6f" % area, "%.9f" % length, cx, cy, probe_text))
    with open(os.path.join(OUT, "planar_shapes.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["name", "wkt", "area", "length", "cx", "cy", "probes"])
        w.writerows(rows)
    return len(rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    print("sphere_areas.csv:", sphere_areas(), "rows")
    print("planar_states.csv:", planar_states(), "rows")
    print("planar_shapes.csv:", planar_shapes(), "rows")


if __name__ == "__main__":
    main()
