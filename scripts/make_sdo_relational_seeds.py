#!/usr/bin/env python3
"""Seeds of the fuzz target fuzz_sdo_relational: the fixtures' objects, as the independent
reader wrote them (shared/fixtures/expected/*.csv, WKT), laid out as the geometry rows of
an Oracle relational SDO layer (object id, element type, element number, sequence, then
three coordinate pairs a row, NULL where a row ends early), and a few rows of kinds no
fixture holds. Writes fuzz/corpus/sdo_relational/."""
import csv
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sdo_seeds import FIXTURES, ROOT, polygons, rings  # noqa: E402

OUT = os.path.join(ROOT, "fuzz", "corpus", "sdo_relational")
PAIRS = 3


def element_rows(gid, etype, eseq, points):
    out = []
    for seq, at in enumerate(range(0, len(points), PAIRS)):
        chunk = points[at:at + PAIRS]
        values = []
        for x, y in chunk:
            values += [repr(x), repr(y)]
        values += ["NULL"] * (2 * PAIRS - len(values))
        out.append("%d %d %d %d %s" % (gid, etype, eseq, seq, " ".join(values)))
    return out


def encode(gid, wkt):
    kind = wkt.split("(")[0].strip().upper()
    elements = []
    if kind == "POINT":
        elements.append((1, rings(wkt)[0][:1]))
    elif kind in ("LINESTRING", "MULTILINESTRING"):
        elements += [(2, r) for r in rings(wkt)]
    elif kind in ("POLYGON", "MULTIPOLYGON"):
        polys = [rings(wkt)] if kind == "POLYGON" else polygons(wkt)
        elements += [(3, r) for poly in polys for r in poly]
    else:
        return None
    lines = []
    for eseq, (etype, points) in enumerate(elements):
        lines += element_rows(gid, etype, eseq, points)
    return lines


HANDMADE = {
    "collection": ["7 1 0 0 1 1 2 2 NULL NULL", "7 2 1 0 0 0 5 5 9 0", "7 3 2 0 0 0 4 0 4 4", "7 3 2 1 0 0 NULL NULL NULL NULL"],
    "unknown-element": ["3 0 0 0 1 1 2 2 3 3", "3 2 1 0 0 0 5 5 NULL NULL"],
    "two-objects": ["1 1 0 0 5 5 NULL NULL NULL NULL", "2 3 0 0 0 0 10 0 10 10", "2 3 0 1 0 10 NULL NULL NULL NULL"],
}


def main():
    os.makedirs(OUT, exist_ok=True)
    written = 0
    for table, limit in (("shapes", 100), ("countries", 4), ("borders", 4), ("places", 2), ("states", 2)):
        path = os.path.join(FIXTURES, "expected", table + ".csv")
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))[1:]
        n = 0
        for i, row in enumerate(rows):
            if not row or not row[0] or n >= limit:
                continue
            lines = encode(i + 1, row[0])
            # Small seeds fuzz faster; the large rings add nothing the small ones lack.
            if lines is None or sum(len(x) for x in lines) > 20000:
                continue
            with open(os.path.join(OUT, "seed-%s-%d" % (table, i + 1)), "w") as out:
                out.write("%d\n%s\n" % (PAIRS, "\n".join(lines)))
            n += 1
            written += 1
    for name, lines in HANDMADE.items():
        with open(os.path.join(OUT, "seed-" + name), "w") as out:
            out.write("%d\n%s\n" % (PAIRS, "\n".join(lines)))
        written += 1
    print("%d seeds in %s" % (written, OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
