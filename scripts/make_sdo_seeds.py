#!/usr/bin/env python3
"""Seeds of the fuzz target fuzz_sdo_geometry: the fixtures' objects, as the independent
reader wrote them (shared/fixtures/expected/*.csv, WKT), encoded as Oracle SDO_GEOMETRY
texts, and a few values of the element kinds no fixture holds (arcs, circles, optimized
rectangles, compound lines and rings, the old form). Writes fuzz/corpus/sdo_geometry/."""
import csv
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(ROOT, "..", "shared", "fixtures")
OUT = os.path.join(ROOT, "fuzz", "corpus", "sdo_geometry")


def rings(text):
    return [[tuple(float(v) for v in pair.split()) for pair in ring.split(",")]
            for ring in re.findall(r"\(([^()]+)\)", text)]


def polygons(text):
    # MULTIPOLYGON (((...),(...)),((...))): a polygon is a run of rings within one "((" group.
    body = text[text.index("("):]
    groups = re.findall(r"\((\([^()]+\)(?:\s*,\s*\([^()]+\))*)\)", body)
    return [rings(g) for g in groups]


def ordinates(points):
    return ", ".join("%s, %s" % (repr(x), repr(y)) for x, y in points)


def sdo(gtype, elements, ords, point="NULL"):
    elem = "MDSYS.SDO_ELEM_INFO_ARRAY(%s)" % ", ".join(str(e) for e in elements) if elements else "NULL"
    ordt = "MDSYS.SDO_ORDINATE_ARRAY(%s)" % ords if ords else "NULL"
    return "MDSYS.SDO_GEOMETRY(%d, 8307, %s, %s, %s)" % (gtype, point, elem, ordt)


def encode(wkt):
    kind = wkt.split("(")[0].strip().upper()
    if kind == "POINT":
        x, y = rings(wkt)[0][0]
        return sdo(2001, [], "", "MDSYS.SDO_POINT_TYPE(%r, %r, NULL)" % (x, y))
    if kind in ("LINESTRING", "MULTILINESTRING"):
        elements, pts = [], []
        for r in rings(wkt):
            elements += [2 * len(pts) + 1, 2, 1]
            pts += r
        return sdo(2002 if kind == "LINESTRING" else 2006, elements, ordinates(pts))
    if kind in ("POLYGON", "MULTIPOLYGON"):
        polys = [rings(wkt)] if kind == "POLYGON" else polygons(wkt)
        elements, pts = [], []
        for poly in polys:
            for i, r in enumerate(poly):
                elements += [2 * len(pts) + 1, 1003 if i == 0 else 2003, 1]
                pts += r
        return sdo(2003 if len(polys) == 1 else 2007, elements, ordinates(pts))
    return None


HANDMADE = {
    "arc-string": "MDSYS.SDO_GEOMETRY(2002, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 2), "
                  "MDSYS.SDO_ORDINATE_ARRAY(0, 0, 1, 1, 2, 0, 3, -1, 4, 0))",
    "compound-line": "MDSYS.SDO_GEOMETRY(2002, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 4, 2, 1, 2, 1, 3, 2, 2), "
                     "MDSYS.SDO_ORDINATE_ARRAY(10, 10, 10, 14, 6, 10, 14, 10))",
    "circle": "MDSYS.SDO_GEOMETRY(2003, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1003, 4), "
              "MDSYS.SDO_ORDINATE_ARRAY(8, 7, 10, 9, 8, 11))",
    "rectangle": "MDSYS.SDO_GEOMETRY(2003, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1003, 3), "
                 "MDSYS.SDO_ORDINATE_ARRAY(0, 0, 10, 5))",
    "compound-ring": "MDSYS.SDO_GEOMETRY(2003, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1005, 2, 1, 2, 1, 7, 2, 2), "
                     "MDSYS.SDO_ORDINATE_ARRAY(6, 10, 10, 1, 14, 10, 10, 14, 6, 10))",
    "collection": "MDSYS.SDO_GEOMETRY(2004, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1, 2, 5, 2, 1, 9, 1003, 1), "
                  "MDSYS.SDO_ORDINATE_ARRAY(1, 1, 2, 2, 0, 0, 5, 5, 0, 0, 4, 0, 4, 4, 0, 0))",
    "old-form": "MDSYS.SDO_GEOMETRY(3, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 3, 1, 11, 3, 1), "
                "MDSYS.SDO_ORDINATE_ARRAY(0, 0, 9, 0, 9, 9, 0, 9, 0, 0, 2, 2, 4, 2, 4, 4, 2, 2))",
    "three-d": "MDSYS.SDO_GEOMETRY(3002, NULL, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1), "
               "MDSYS.SDO_ORDINATE_ARRAY(0, 0, 1, 5, 5, 2, 9, 0, 3))",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    written = 0
    for table, limit in (("shapes", 100), ("countries", 6), ("borders", 4), ("places", 2), ("states", 2)):
        path = os.path.join(FIXTURES, "expected", table + ".csv")
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))[1:]
        n = 0
        for i, row in enumerate(rows):
            if not row or not row[0] or n >= limit:
                continue
            text = encode(row[0])
            # Small seeds fuzz faster; the large rings add nothing the small ones lack.
            if text is None or len(text) > 20000:
                continue
            with open(os.path.join(OUT, "seed-%s-%d" % (table, i + 1)), "w") as out:
                out.write(text)
            n += 1
            written += 1
    for name, text in HANDMADE.items():
        with open(os.path.join(OUT, "seed-" + name), "w") as out:
            out.write(text)
        written += 1
    print("%d seeds in %s" % (written, OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
