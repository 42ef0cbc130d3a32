#!/usr/bin/python3
"""Reference of the spatial aggregates over the counties of Nevada (32) and Utah (49),
made with shapely (GEOS) from the counties as the independent library read them (the
shared fixtures' expected/counties.csv, longitude and latitude).

Writes core/tests/app/data/spatial_aggregates.csv with the columns
    state_fips,counties,union_polygons,xmin,ymin,xmax,ymax,hull_nodes
one line a state: how many counties it has, how many polygons their union has, the
bounds of the union (those of the hull and of the rectangle around them all too), and
the nodes of the hull's ring, its closing node included.
Needs python3-shapely (apt-get install python3-shapely); the tests read only the table.
"""
import csv
import os

from shapely import wkt
from shapely.ops import unary_union

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.environ.get("CV_FIXTURES", os.path.join(os.path.dirname(ROOT), "shared", "fixtures"))
OUT = os.path.join(ROOT, "core", "tests", "app", "data", "spatial_aggregates.csv")


def main():
    csv.field_size_limit(1 << 30)
    with open(os.path.join(FIXTURES, "expected", "counties.csv"), newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    with open(OUT, "w", newline="") as out:
        out.write("state_fips,counties,union_polygons,xmin,ymin,xmax,ymax,hull_nodes\n")
        for state in ("32", "49"):
            shapes = [wkt.loads(r["WKT"]) for r in rows if r["state_fips"] == state]
            union = unary_union(shapes)
            polygons = len(union.geoms) if hasattr(union, "geoms") else 1
            hull = union.convex_hull
            out.write("%s,%d,%d,%.6f,%.6f,%.6f,%.6f,%d\n" % ((state, len(shapes), polygons) + union.bounds +
                                                             (len(hull.exterior.coords),)))


if __name__ == "__main__":
    main()
