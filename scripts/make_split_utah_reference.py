#!/usr/bin/python3
"""Reference of Utah split by a triangle that reaches into its neighbours, made with
shapely (GEOS) from the states as the independent library read them (the shared
fixtures' expected/states.csv, projected metres).

Writes core/tests/app/data/split_utah.csv with the columns
    piece,area,valid
for the triangle, the part of Utah inside it and the part outside (planar areas in
square metres, shapely's validity of each), and the part of the triangle that no state
covers (what is left of it once every overlap with the states is taken away).
Needs python3-shapely (apt-get install python3-shapely); the tests read only the table.
"""
import csv
import os

from shapely import wkt
from shapely.geometry import Polygon
from shapely.ops import unary_union

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.environ.get("CV_FIXTURES", os.path.join(os.path.dirname(ROOT), "shared", "fixtures"))
OUT = os.path.join(ROOT, "core", "tests", "app", "data", "split_utah.csv")
TRIANGLE = [(-1600000, 1700000), (-1333646, 2340031), (-1000000, 1800000)]


def main():
    csv.field_size_limit(1 << 30)
    with open(os.path.join(FIXTURES, "expected", "states.csv"), newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    states = [wkt.loads(r["WKT"]) for r in rows]
    utah = next(s for s, r in zip(states, rows) if r["name"] == "Utah")
    triangle = Polygon(TRIANGLE)
    inside, outside = utah.intersection(triangle), utah.difference(triangle)
    # Oregon's boundary crosses itself: shapely's union takes it made valid (buffer(0)).
    uncovered = triangle.difference(unary_union([s if s.is_valid else s.buffer(0) for s in states]))
    with open(OUT, "w", newline="") as out:
        out.write("piece,area,valid\n")
        for name, g in (("triangle", triangle), ("inside", inside), ("outside", outside),
                        ("uncovered", uncovered)):
            out.write("%s,%.1f,%d\n" % (name, g.area, 1 if g.is_valid else 0))


if __name__ == "__main__":
    main()
