#!/usr/bin/python3
"""Reference nodes of Utah turned 180 degrees about the centre of its bounding box, made
with shapely (GEOS): the object as the independent library read it (the shared fixtures'
expected/states.csv, projected metres), turned by shapely.affinity.rotate.

Writes core/tests/app/data/rotated_utah.csv with the columns
    x,y
one line a node of the turned ring, in the ring's order, the closing node as well.
Needs python3-shapely (apt-get install python3-shapely); the tests read only the table.
"""
import csv
import os

from shapely import affinity, wkt

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.environ.get("CV_FIXTURES", os.path.join(os.path.dirname(ROOT), "shared", "fixtures"))
OUT = os.path.join(ROOT, "core", "tests", "app", "data", "rotated_utah.csv")
CENTRE = (-1333646.52, 1940031.03)


def main():
    csv.field_size_limit(1 << 30)
    with open(os.path.join(FIXTURES, "expected", "states.csv"), newline="", encoding="utf-8") as f:
        utah = next(wkt.loads(r["WKT"]) for r in csv.DictReader(f) if r["name"] == "Utah")
    turned = affinity.rotate(utah, 180, origin=CENTRE)
    with open(OUT, "w", newline="") as out:
        out.write("x,y\n")
        for x, y in turned.exterior.coords:
            out.write("%.3f,%.3f\n" % (x, y))


if __name__ == "__main__":
    main()
