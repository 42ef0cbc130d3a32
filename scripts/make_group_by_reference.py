#!/usr/bin/python3
"""Reference table of the US counties grouped by state, made with GDAL's ogr2ogr (Debian
gdal-bin) and its SQLite dialect (SpatiaLite functions) on the shared fixtures.

For every state_fips of us/counties.tab: the number of counties, the sum of their
area_sqdeg column, the sum of their geodesic areas and the geodesic area of their union
(sq km, on the table's ellipsoid), and the area of the state of that fips in
us/states.tab (sq km, planar: the states are in an equal-area projection; empty when
no state has that fips).

Writes core/tests/statements/data/counties_by_state_reference.csv with the columns
    state_fips,counties,sum_sqdeg,sum_sqkm,union_sqkm,state_sqkm
The tests read only the committed table; they never run ogr2ogr.
"""
import csv
import io
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(os.path.dirname(ROOT), "shared", "fixtures")
OUT = os.path.join(ROOT, "core", "tests", "statements", "data", "counties_by_state_reference.csv")


def query(path, sql):
    out = subprocess.run(["ogr2ogr", "-f", "CSV", "/vsistdout/", path, "-dialect", "sqlite", "-sql", sql],
                         check=True, capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(out)))


def main():
    groups = query(os.path.join(FIXTURES, "us", "counties.tab"),
                   "SELECT state_fips, COUNT(*) AS n, SUM(area_sqdeg) AS sum_sqdeg, "
                   "SUM(ST_Area(GEOMETRY, 1)) / 1e6 AS sum_sqkm, "
                   "ST_Area(ST_Union(GEOMETRY), 1) / 1e6 AS union_sqkm "
                   "FROM counties GROUP BY state_fips ORDER BY state_fips")
    states = {int(r["fips"]): float(r["sqkm"]) for r in
              query(os.path.join(FIXTURES, "us", "states.tab"),
                    "SELECT fips, ST_Area(GEOMETRY) / 1e6 AS sqkm FROM states")}
    with open(OUT, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["state_fips", "counties", "sum_sqdeg", "sum_sqkm", "union_sqkm", "state_sqkm"])
        for g in groups:
            fips = int(g["state_fips"])
            state = states.get(fips)
            w.writerow([fips, g["n"], "%.9f" % float(g["sum_sqdeg"]), "%.3f" % float(g["sum_sqkm"]),
                        "%.3f" % float(g["union_sqkm"]), "" if state is None else "%.3f" % state])


if __name__ == "__main__":
    main()
