#!/usr/bin/env python3
"""Seeds of the whole-table fuzz target (fuzz/corpus/native_table/seed-*): three 4-byte
little-endian lengths a, b, c, then a bytes of a .TAB, b bytes of its .DAT, c bytes of its
.ID and the rest its .MAP, made from the small native fixture tables. Usage:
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
    for table in ("shapes/shapes", "world/places", "world/countries", "us/states"):
        parts = []
        for ext in (".tab", ".dat", ".id", ".map"):
            with open(os.path.join(fixtures, table + ext), "rb") as f:
                parts.append(f.read())
        seed = struct.pack("<3I", *(len(p) for p in parts[:3])) + b"".join(parts)
        with open(os.path.join(out, "seed-" + os.path.basename(table)), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    main()
