#!/usr/bin/env python3
"""The bounds of single fixture objects in another coordinate system than their table's,
with ogr2ogr as the oracle (Debian gdal-bin): core/tests/objects/data/object_bounds.csv.

  python3 scripts/make_object_bounds_reference.py     # from the source tree

Each case picks one row of a fixture table by its name, has ogr2ogr convert it into the
target system node by node (GeoJSON, nine decimals) and takes the bounds of the converted
coordinates. The tests ask the system for the same object's bounds (ObjectGeography 1..4,
MBR) with the session in that system; they never need GDAL. Look at the diff before
committing the table.
"""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "tests", "objects", "data", "object_bounds.csv")
FIXTURES = os.environ.get("CV_FIXTURES_DIR", "/work/shared/fixtures")

UTM12 = ('CoordSys Earth Projection 8, 74, "m", -111, 0, 0.9996, 500000, 0',
         "+proj=utm +zone=12 +datum=NAD83 +units=m +no_defs")
UTM6 = ('CoordSys Earth Projection 8, 74, "m", -147, 0, 0.9996, 500000, 0',
        "+proj=utm +zone=6 +datum=NAD83 +units=m +no_defs")
LONLAT = ("CoordSys Earth Projection 1, 74", "+proj=longlat +datum=NAD83 +no_defs")
MERCATOR = ('CoordSys Earth Projection 10, 104, "m", 0', "+proj=merc +lon_0=0 +datum=WGS84 +units=m +no_defs")


def albers():
    """The states table's own system ("states" in the table: the test sets it from the table)."""
    text = subprocess.run(["gdalsrsinfo", "-o", "proj4", os.path.join(FIXTURES, "us/states.tab")],
                          capture_output=True, text=True, check=True).stdout
    return ("states", next(line for line in text.splitlines() if "+proj" in line).strip().strip("'"))


# (case, table, the row's name, (session system clause, PROJ target))
def cases():
    a = albers()
    return [
        ("montana_lonlat", "us/states", "Montana", LONLAT),
        ("texas_lonlat", "us/states", "Texas", LONLAT),
        ("maine_lonlat", "us/states", "Maine", LONLAT),
        ("hawaii_lonlat", "us/states", "Hawaii", LONLAT),
        ("montana_utm12", "us/states", "Montana", UTM12),
        ("alaska_utm6", "us/states", "Alaska", UTM6),
        ("brazil_albers", "world/countries", "Brazil", a),
        ("mexico_albers", "world/countries", "Mexico", a),
        ("norway_mercator", "world/countries", "Norway", MERCATOR),
        ("canada_border_albers", "world/borders", "Canada", a),
    ]


def bounds(coords, box):
    if isinstance(coords[0], (int, float)):
        x, y = coords[0], coords[1]
        box[0], box[1] = min(box[0], x), min(box[1], y)
        box[2], box[3] = max(box[2], x), max(box[3], y)
        return
    for c in coords:
        bounds(c, box)


def main():
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, table, row, (clause, target) in cases():
            path = os.path.join(tmp, name + ".json")
            subprocess.run(["ogr2ogr", "-f", "GeoJSON", "-lco", "COORDINATE_PRECISION=9", path,
                            os.path.join(FIXTURES, table + ".tab"), "-where", "name = '%s'" % row,
                            "-t_srs", target], check=True)
            with open(path) as f:
                features = json.load(f)["features"]
            if len(features) != 1:
                sys.exit("%s: %d rows named %s" % (name, len(features), row))
            box = [float("inf"), float("inf"), float("-inf"), float("-inf")]
            bounds(features[0]["geometry"]["coordinates"], box)
            rows.append("|".join([name, table, row, clause] + ["%.9f" % v for v in box]))
    with open(OUT, "w") as f:
        f.write("# case|table|row name|session system (\"states\": the states table's)|x1|y1|x2|y2 (ogr2ogr)\n")
        f.write("\n".join(rows) + "\n")
    print("object_bounds.csv: %d cases" % len(rows), file=sys.stderr)


if __name__ == "__main__":
    main()
