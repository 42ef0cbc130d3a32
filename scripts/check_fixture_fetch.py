#!/usr/bin/env python3
"""Fetches every row of every native fixture table through the launcher, as a user types
the statements, and compares each row with the independent reader's expected/NAME.csv:
every attribute, the object's type class, its section and node counts and its first node
(within the integer grid: 1e-6 degrees, 1 cm). A manual check (it runs the launcher); no test runs it.

usage: scripts/check_fixture_fetch.py LAUNCHER FOLDER-WITH-COPIES-OF-THE-TABLES
"""
import csv
import re
import subprocess
import sys

TABLES = sys.argv[3:] or ["countries", "places", "borders", "states", "counties", "shapes"]
KIND = {"POINT": {5, 10}, "LINESTRING": {3, 4, 1}, "MULTILINESTRING": {4},
        "POLYGON": {7, 8, 9, 2}, "MULTIPOLYGON": {7}, "MULTIPOINT": {11},
        "GEOMETRYCOLLECTION": {12}}


def parse_wkt(wkt):
    """(kind, [sections of (x, y)])"""
    if not wkt:
        return None, []
    kind = wkt.split("(")[0].strip()
    sections = []
    for part in re.findall(r"\(([^()]+)\)", wkt):
        pts = [tuple(float(v) for v in p.split()[:2]) for p in part.split(",") if p.strip()]
        sections.append(pts)
    return kind, sections


def run(launcher, folder, table, columns, rows):
    lines = ['Open Table "%s/%s.tab"' % (folder, table), "Set CoordSys Table %s" % table]
    for i in range(1, rows + 1):
        lines.append("Fetch Rec %d From %s" % (i, table))
        values = ' + "|" + '.join('%s.%s' % (table, c) for c in columns)
        lines.append('Print "#%d|" + %s' % (i, values))
        lines.append('Print "@%d|" + Str$(%s.obj)' % (i, table))
        lines.append('Print "$%d|" + ObjectInfo(%s.obj, 1) + "|" + Format$(CentroidX(%s.obj), "0.000000")'
                     ' + "|" + Format$(CentroidY(%s.obj), "0.000000")' % ((i,) + (table,) * 3))
        lines.append('Print "%%%d|" + ObjectInfo(%s.obj, 20) + "|" + ObjectInfo(%s.obj, 21) + "|" + '
                     'Format$(ObjectNodeX(%s.obj, 1, 1), "0.000000") + "|" + '
                     'Format$(ObjectNodeY(%s.obj, 1, 1), "0.000000")' % ((i,) + (table,) * 4))
    out = subprocess.run([launcher], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, encoding="utf-8", errors="replace").stdout
    got = {}
    for line in out.splitlines():
        m = re.match(r"([#@$%])(\d+)\|(.*)", line)
        if m:
            got.setdefault(int(m.group(2)), {})[m.group(1)] = m.group(3)
    return got


def same_value(a, b):
    if a == b:
        return True
    try:
        fa, fb = float(a), float(b)
        return abs(fa - fb) <= 1e-5 * max(1.0, abs(fb))
    except ValueError:
        pass
    # Dates and times: the digits alone (2014/06/20 against 20140620).
    da, db = re.sub(r"\D", "", a), re.sub(r"\D", "", b)
    return da != "" and (da == db or da.startswith(db) or db.startswith(da))


def main():
    launcher, folder = sys.argv[1], sys.argv[2]
    failures = 0
    for table in TABLES:
        with open("/work/shared/fixtures/expected/%s.csv" % table, encoding="utf-8") as f:
            expected = list(csv.DictReader(f))
        columns = [c for c in expected[0].keys() if c != "WKT"]
        got = run(launcher, folder, table, columns, len(expected))
        bad = 0
        for i, row in enumerate(expected, 1):
            g = got.get(i, {})
            values = g.get("#", "").split("|")
            for c, v in zip(columns, values):
                want = row[c]
                if not same_value(v, want):
                    bad += 1
                    print("%s row %d %s: got %r want %r" % (table, i, c, v, want))
            kind, sections = parse_wkt(row["WKT"])
            if kind is None:
                if g.get("@", "") != "":
                    bad += 1
                    print("%s row %d: an object where none is expected" % (table, i))
                continue
            info = g.get("$", "").split("|")
            if len(info) < 3:
                bad += 1
                print("%s row %d: no object read (%r)" % (table, i, g))
                continue
            otype = int(info[0])
            if otype not in KIND.get(kind, set()):
                bad += 1
                print("%s row %d: type %d for %s" % (table, i, otype, kind))
                continue
            tol = 1e-2 if table == "states" else 2e-6  # the grid: a centimetre, a millionth of a degree
            if kind == "POINT" and otype == 5:
                x, y = float(info[1]), float(info[2])
                x0, y0 = sections[0][0]
                if abs(x - x0) > tol or abs(y - y0) > tol:
                    bad += 1
                    print("%s row %d: point %s %s, want %s %s" % (table, i, x, y, x0, y0))
            if kind in ("POLYGON", "MULTIPOLYGON", "MULTILINESTRING", "LINESTRING") and otype in (4, 7):
                poly = g.get("%", "").split("|")
                # A ring's closing node repeats its first: some files store it, some do not.
                nodes = sum(len(s) for s in sections)
                counts = {nodes, nodes - len(sections)} if otype == 7 else {nodes}
                if len(poly) < 4 or int(poly[0]) != len(sections) or int(poly[1]) not in counts:
                    bad += 1
                    print("%s row %d: %r sections/nodes, want %d and %d" %
                          (table, i, poly[:2], len(sections), nodes))
                    continue
                x, y = float(poly[2]), float(poly[3])
                x0, y0 = sections[0][0]
                if abs(x - x0) > tol or abs(y - y0) > tol:
                    bad += 1
                    print("%s row %d: first node %s %s, want %s %s" % (table, i, x, y, x0, y0))
        print("%s: %d rows, %d differences" % (table, len(expected), bad))
        failures += bad
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
