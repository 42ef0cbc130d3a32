#!/usr/bin/env python3
"""Writes the reference of the map draw stream test: for each row of the fixture table
us/states, its row id, its first column and the longitude/latitude box of all its nodes,
as ogr2ogr converts the table's Albers coordinates to NAD 83 longitude/latitude.

Usage: scripts/make_draw_stream_reference.py [fixtures folder]
Writes core/tests/map/data/draw_stream_states.csv.
"""
import json
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
fixtures = sys.argv[1] if len(sys.argv) > 1 else "/work/shared/fixtures"
table = os.path.join(fixtures, "us", "states.tab")
out = os.path.join(here, "..", "core", "tests", "map", "data", "draw_stream_states.csv")

text = subprocess.run(
    ["ogr2ogr", "-f", "GeoJSON", "-preserve_fid", "-t_srs", "+proj=longlat +datum=NAD83 +no_defs",
     "-lco", "COORDINATE_PRECISION=9", "/vsistdout/", table],
    check=True, capture_output=True, text=True).stdout
features = json.loads(text)["features"]


def points(coords):
    if isinstance(coords[0], (int, float)):
        yield coords
    else:
        for c in coords:
            yield from points(c)


rows = []
for f in features:
    pts = list(points(f["geometry"]["coordinates"]))
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    first = next(iter(f["properties"].values()))
    rows.append((f["id"], first, min(xs), min(ys), max(xs), max(ys)))
rows.sort()
with open(out, "w") as o:
    o.write("# row id, first column, longitude/latitude box of the nodes (ogr2ogr, NAD 83)\n")
    for r in rows:
        o.write("%d,%s,%.7f,%.7f,%.7f,%.7f\n" % r)
print("%d rows written to %s" % (len(rows), out))
