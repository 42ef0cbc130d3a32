#!/usr/bin/env python3
"""Reference results of queries over the fixture tables, from an independent engine.

The fixtures' expected CSVs (written by GDAL/OGR from the fixture tables) are loaded
into SQLite; attribute queries run there as SQL, and the geographic test
"point within region" runs as a small point-in-polygon function on the WKT (even-odd
rule over every ring, holes included; a point on a boundary counts as inside).
Queries that need a true geometric intersection of regions run through GDAL's SQLite
dialect (ogrinfo, with SpatiaLite) on the fixture tables themselves.
The results are written to core/tests/queries/data/*.csv and committed; the tests
compare the query layer's results with them.

Usage: scripts/make_query_references.py [fixtures folder]
"""
import csv
import os
import re
import sqlite3
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = sys.argv[1] if len(sys.argv) > 1 else "/work/shared/fixtures"
OUT = os.path.join(HERE, "..", "core", "tests", "queries", "data")


def load(db, name):
    path = os.path.join(FIXTURES, "expected", name + ".csv")
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    header = rows[0]
    db.execute("CREATE TABLE %s (%s)" % (name, ", ".join('"%s"' % h for h in header)))
    marks = ", ".join("?" for _ in header)
    for r in rows[1:]:
        values = []
        for h, v in zip(header, r):
            if h != "WKT" and h not in ("name", "noon", "founded", "updated", "kind", "note"):
                try:
                    v = float(v) if "." in v else int(v)
                except ValueError:
                    pass
            values.append(v)
        db.execute("INSERT INTO %s VALUES (%s)" % (name, marks), values)


def rings(wkt):
    """Every ring of a POLYGON or MULTIPOLYGON as a list of (x, y)."""
    out = []
    for ring in re.findall(r"\(([^()]+)\)", wkt):
        pts = []
        for pair in ring.split(","):
            x, y = pair.split()[:2]
            pts.append((float(x), float(y)))
        out.append(pts)
    return out


def on_segment(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax)
    if abs(cross) > 1e-12:
        return False
    return min(ax, bx) - 1e-12 <= px <= max(ax, bx) + 1e-12 and \
        min(ay, by) - 1e-12 <= py <= max(ay, by) + 1e-12


def point_in(point_wkt, poly_wkt):
    m = re.match(r"POINT \(([-\d.e]+) ([-\d.e]+)\)", point_wkt)
    if not m or not poly_wkt.startswith(("POLYGON", "MULTIPOLYGON")):
        return 0
    p = (float(m.group(1)), float(m.group(2)))
    inside = False
    for ring in rings(poly_wkt):
        n = len(ring)
        for i in range(n):
            a, b = ring[i], ring[(i + 1) % n]
            if on_segment(p, a, b):
                return 1
            if (a[1] > p[1]) != (b[1] > p[1]):
                x = a[0] + (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1])
                if x > p[0]:
                    inside = not inside
    return 1 if inside else 0


QUERIES = {
    # name: SQL
    "places_over_20m": "SELECT name, pop FROM places WHERE pop > 20000000 ORDER BY pop DESC, name",
    "counties_by_state": "SELECT state_fips, count(*), sum(area_sqdeg), avg(area_sqdeg), "
                         "min(area_sqdeg), max(area_sqdeg) FROM counties GROUP BY state_fips "
                         "ORDER BY state_fips",
    "state_county_counts": "SELECT s.name, count(*) FROM states s, counties c "
                           "WHERE s.fips = c.state_fips GROUP BY s.name ORDER BY s.name",
    "places_within_countries": "SELECT p.name, c.name FROM places p, countries c "
                               "WHERE within(p.WKT, c.WKT) ORDER BY p.name, c.name",
    "places_countries_borders": "SELECT c.name, p.name, b.name FROM countries c, places p, borders b "
                                "WHERE c.code = p.code AND p.code = b.code AND p.pop > 10000000 "
                                "ORDER BY c.name",
    "all_aggregates": "SELECT count(*), sum(pop), avg(pop), min(pop), max(pop), "
                      "sum(pop * code) / sum(code) FROM places",
    # Min and Max of a text column compare texts without case, as the language does.
    "county_name_extremes": "SELECT state_fips, min(name COLLATE NOCASE), max(name COLLATE NOCASE), count(*) "
                            "FROM counties GROUP BY state_fips ORDER BY state_fips",
    # Groups keyed by a text column: 1,842 names over the 3,146 counties of the states (Puerto
    # Rico's left out, whose "Rio Grande" has an accent), most shared by several states; and by
    # a number and a text together, nearly a group a row.
    "counties_by_name": "SELECT name, count(*), sum(area_sqdeg) FROM counties WHERE state_fips <> 72 "
                        "GROUP BY name COLLATE NOCASE ORDER BY name",
    "counties_by_state_and_name": "SELECT state_fips, name, count(*), max(fips) FROM counties "
                                  "WHERE state_fips <> 72 GROUP BY state_fips, name COLLATE NOCASE "
                                  "ORDER BY state_fips, name",
    # Correlated subqueries: the subquery names a column of the outer table.
    "states_over_100_counties": "SELECT s.name FROM states s WHERE 100 < "
                                "(SELECT count(*) FROM counties c WHERE c.state_fips = s.fips)",
    "states_with_county_over_5": "SELECT s.name, s.fips FROM states s WHERE s.fips IN "
                                 "(SELECT c.state_fips FROM counties c WHERE c.state_fips = s.fips "
                                 "AND c.area_sqdeg > 5)",
    "states_without_county_over_1": "SELECT s.name FROM states s WHERE (SELECT count(*) FROM counties c "
                                    "WHERE c.state_fips = s.fips AND c.area_sqdeg > 1) = 0",
    "states_with_county_over_tenth": "SELECT s.name FROM states s WHERE EXISTS (SELECT 1 FROM counties c "
                                         "WHERE c.state_fips = s.fips AND c.area_sqdeg * 10 > s.area_sqdeg)",
    # A subquery giving one object: the places inside one country.
    "places_within_canada": "SELECT p.name FROM places p, countries c "
                            "WHERE c.name = 'Canada' AND within(p.WKT, c.WKT) ORDER BY p.name",
}

# name: (fixture table, SQL in GDAL's SQLite dialect)
OGR_QUERIES = {
    # The countries that meet one country, itself included: a subquery over the same table.
    "countries_meeting_usa": ("world/countries.tab",
                              "SELECT a.name FROM countries a, countries b "
                              "WHERE b.name = 'United States of America' "
                              "AND ST_Intersects(a.geometry, b.geometry) ORDER BY a.name"),
    # France (with French Guiana) against every country, Russia among them, whose rings
    # cross themselves: the geometry library cannot answer for it as it stands.
    "countries_meeting_france": ("world/countries.tab",
                                 "SELECT a.name FROM countries a, countries b "
                                 "WHERE b.name = 'France' "
                                 "AND ST_Intersects(a.geometry, b.geometry) ORDER BY a.name"),
}


def ogr_rows(table, sql):
    out = subprocess.run(["ogrinfo", "-ro", "-q", "-dialect", "sqlite", "-sql", sql,
                          os.path.join(FIXTURES, table)],
                         check=True, capture_output=True, text=True).stdout
    return [[m] for m in re.findall(r"^\s+name \(String\) = (.*)$", out, re.M)]


def main():
    db = sqlite3.connect(":memory:")
    db.create_function("within", 2, point_in)
    for name in ("places", "countries", "borders", "states", "counties"):
        load(db, name)
    os.makedirs(OUT, exist_ok=True)
    for name, sql in QUERIES.items():
        rows = db.execute(sql).fetchall()
        with open(os.path.join(OUT, name + ".csv"), "w", newline="", encoding="utf-8") as f:
            w = csv.writer(f, lineterminator="\n")
            for r in rows:
                w.writerow(["%.10g" % v if isinstance(v, float) else v for v in r])
        print(name, len(rows))
    for name, (table, sql) in OGR_QUERIES.items():
        rows = ogr_rows(table, sql)
        with open(os.path.join(OUT, name + ".csv"), "w", newline="", encoding="utf-8") as f:
            csv.writer(f, lineterminator="\n").writerows(rows)
        print(name, len(rows))


if __name__ == "__main__":
    main()
