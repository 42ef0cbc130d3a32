#!/usr/bin/env python3
"""The bounds of a table (TableInfo codes 20 to 23) seen from another coordinate system than
the table's, with ogr2ogr and cs2cs as oracles (Debian gdal-bin, proj-bin):
core/tests/statements/data/table_bounds.csv.

  python3 scripts/make_table_bounds_reference.py     # from the source tree

Each case is a table of one fixture row (the test copies that row into a table of its
own, whose stored bounds are the row's). ogr2ogr gives the row's coordinates in the
table's own system; their bounding box is outlined with many points per edge, cs2cs
converts the outline into the session's system, and the bounds of the converted outline
are the reference. The test asks TableInfo with the session in that system; it never
needs GDAL or PROJ. Look at the diff before committing the table.
"""
import json
import os
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "tests", "statements", "data", "table_bounds.csv")
FIXTURES = os.environ.get("CV_FIXTURES_DIR", "/work/shared/fixtures")
EDGE_POINTS = 2000

LONLAT = ("Earth Projection 1, 74", "+proj=longlat +datum=NAD83 +no_defs")
UTM12 = ('Earth Projection 8, 74, "m", -111, 0, 0.9996, 500000, 0',
         "+proj=utm +zone=12 +datum=NAD83 +units=m +no_defs")
MERCATOR = ('Earth Projection 10, 104, "m", 0', "+proj=merc +lon_0=0 +datum=WGS84 +units=m +no_defs")

# (case, fixture table, the row's name, (session system clause, PROJ target))
CASES = [
    ("montana_lonlat", "us/states", "Montana", LONLAT),
    ("maine_lonlat", "us/states", "Maine", LONLAT),
    ("texas_lonlat", "us/states", "Texas", LONLAT),
    ("montana_utm12", "us/states", "Montana", UTM12),
    ("florida_mercator", "us/states", "Florida", MERCATOR),
]


def own_system(table):
    text = subprocess.run(["gdalsrsinfo", "-o", "proj4", os.path.join(FIXTURES, table + ".tab")],
                          capture_output=True, text=True, check=True).stdout
    return next(line for line in text.splitlines() if "+proj" in line).strip().strip("'")


def extend(coords, box):
    if isinstance(coords[0], (int, float)):
        box[0], box[1] = min(box[0], coords[0]), min(box[1], coords[1])
        box[2], box[3] = max(box[2], coords[0]), max(box[3], coords[1])
        return
    for c in coords:
        extend(c, box)


def outline(box):
    x1, y1, x2, y2 = box
    for i in range(EDGE_POINTS + 1):
        t = i / EDGE_POINTS
        x, y = x1 + t * (x2 - x1), y1 + t * (y2 - y1)
        yield (x, y1)
        yield (x, y2)
        yield (x1, y)
        yield (x2, y)


def main():
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, table, row, (clause, target) in CASES:
            own = own_system(table)
            path = os.path.join(tmp, name + ".json")
            subprocess.run(["ogr2ogr", "-f", "GeoJSON", "-lco", "COORDINATE_PRECISION=6", path,
                            os.path.join(FIXTURES, table + ".tab"), "-where", "name = '%s'" % row],
                           check=True)
            with open(path) as f:
                features = json.load(f)["features"]
            assert len(features) == 1, (name, len(features))
            box = [float("inf"), float("inf"), float("-inf"), float("-inf")]
            extend(features[0]["geometry"]["coordinates"], box)
            text = "".join("%.6f %.6f\n" % p for p in outline(box))
            out = subprocess.run(["cs2cs", "-f", "%.9f"] + own.split() + ["+to"] + target.split(),
                                 input=text, capture_output=True, text=True, check=True).stdout
            result = [float("inf"), float("inf"), float("-inf"), float("-inf")]
            for line in out.splitlines():
                x, y = (float(v) for v in line.split()[:2])
                extend([x, y], result)
            rows.append("|".join([name, table, row, clause] + ["%.9f" % v for v in result]))
    with open(OUT, "w") as f:
        f.write("# case|table|row|session CoordSys|bounds x1|y1|x2|y2 "
                "(scripts/make_table_bounds_reference.py)\n")
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
