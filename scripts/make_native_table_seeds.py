#!/usr/bin/env python3
"""Seeds of the whole-table fuzz target (fuzz/corpus/native_table/seed-*): three 4-byte
little-endian lengths a, b, c, then a bytes of a .TAB, b bytes of its .DAT, c bytes of its
.ID and the rest its .MAP, made from the small native fixture tables and two tables GDAL
wrote in the set "Neutral" with UTF-8 texts (core/tests/interchange/data/ogr/). Usage:
make_native_table_seeds.py FIXTURES CORPUS"""
import os
import struct
import sys


def main():
    fixtures, corpus = sys.argv[1], sys.argv[2]
    out = os.path.join(corpus, "native_table")
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        if name.startswith("seed-"):
            os.remove(os.path.join(out, name))
    ogr = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                       "core", "tests", "interchange", "data", "ogr")
    tables = [os.path.join(fixtures, t) for t in
              ("shapes/shapes", "world/places", "world/countries", "us/states")]
    tables += [os.path.join(ogr, t) for t in ("types_neutral", "label_neutral")]
    for table in tables:
        parts = []
        for ext in (".tab", ".dat", ".id", ".map"):
            with open(table + ext, "rb") as f:
                parts.append(f.read())
        seed = struct.pack("<3I", *(len(p) for p in parts[:3])) + b"".join(parts)
        with open(os.path.join(out, "seed-" + os.path.basename(table)), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    main()
