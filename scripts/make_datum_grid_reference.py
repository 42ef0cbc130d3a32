#!/usr/bin/env python3
"""Small datum-shift grids for the tests and their reference shifts, made with PROJ's cct
(Debian proj-bin) as the oracle.

  python3 scripts/make_datum_grid_reference.py

Writes into core/tests/coordsys/data/grids/:
- the seven NADCON areas ("conus.los", "conus.las", ... "alaska.las"), each a small grid
  in the binary NADCON layout near the area it is named after (not the published
  values: smooth shifts of a few seconds with a seeded ripple);
- "nested.gsb", an NTv2 file with two top-level grids that share an edge and a finer
  child grid inside the first.
and core/tests/coordsys/data/datum_grids.csv with, per point, the grid it was shifted
with, the point (longitude, latitude), PROJ's forward shift and PROJ's inverse shift.

PROJ does not read the NADCON layout itself: it is given each NADCON area as an NTv2
file with the same nodes (written to a temporary folder), so both programs interpolate
the same numbers. PROJ runs with +proj=hgridshift on the grid's absolute path.
"""
import csv
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GRIDS = os.path.join(ROOT, "core", "tests", "coordsys", "data", "grids")
OUT = os.path.join(ROOT, "core", "tests", "coordsys", "data", "datum_grids.csv")

# name, XMIN, DX, NC, YMIN, DY, NR (degrees; NC + 1 >= 24 so the header fits record 0)
AREAS = [
    ("conus", -100.0, 0.5, 25, 30.0, 0.5, 17),
    ("hawaii", -161.0, 0.25, 26, 18.0, 0.5, 11),
    ("prvi", -68.0, 0.2, 24, 17.0, 0.25, 9),
    ("stlrnc", -172.5, 0.2, 24, 62.5, 0.2, 8),
    ("stgeorge", -170.75, 0.05, 24, 56.4, 0.05, 8),
    ("stpaul", -170.5, 0.05, 24, 57.0, 0.05, 8),
    ("alaska", -194.0, 2.5, 27, 46.0, 2.0, 16),
]


def shifts(seed, nc, nr):
    rnd = random.Random(seed)
    los, las = [], []
    for r in range(nr):
        los.append([2.0 + 1.5 * math.sin(0.3 * c + 0.2 * r) + rnd.uniform(-0.2, 0.2) for c in range(nc)])
        las.append([-0.5 + 0.8 * math.cos(0.25 * r - 0.1 * c) + rnd.uniform(-0.1, 0.1) for c in range(nc)])
    # As the files keep them (f32), so both programs see the same numbers.
    f32 = lambda v: struct.unpack("<f", struct.pack("<f", v))[0]
    return [[f32(v) for v in row] for row in los], [[f32(v) for v in row] for row in las]


def write_nadcon(path, xmin, dx, nc, ymin, dy, nr, values):
    rec = (nc + 1) * 4
    header = b"NADCON test grid made by make_datum_grid_reference.py".ljust(56, b" ") + b"NADGRD  "
    header += struct.pack("<3i5f", nc, nr, 1, xmin, dx, ymin, dy, 0.0)
    out = bytearray(header.ljust(rec, b"\0"))
    for row in values:
        out += struct.pack("<f", 0.0) + struct.pack("<%df" % nc, *row)
    with open(path, "wb") as f:
        f.write(out)


def rec_str(label, text):
    return label.ljust(8).encode() + text.ljust(8).encode()


def rec_int(label, v):
    return label.ljust(8).encode() + struct.pack("<i4x", v)


def rec_dbl(label, v):
    return label.ljust(8).encode() + struct.pack("<d", v)


def ntv2(subgrids):
    """subgrids: (name, parent, s, n, e, w, latinc, loninc, nodes) in seconds, longitudes
    positive west; nodes[row][column] = (lat shift, lon shift), column 0 at the east."""
    out = bytearray()
    out += rec_int("NUM_OREC", 11) + rec_int("NUM_SREC", 11) + rec_int("NUM_FILE", len(subgrids))
    out += rec_str("GS_TYPE", "SECONDS") + rec_str("VERSION", "NTv2.0") + rec_str("SYSTEM_F", "TESTA")
    out += rec_str("SYSTEM_T", "TESTB") + rec_dbl("MAJOR_F", 6378206.4) + rec_dbl("MINOR_F", 6356583.8)
    out += rec_dbl("MAJOR_T", 6378137.0) + rec_dbl("MINOR_T", 6356752.314)
    for name, parent, s, n, e, w, dlat, dlon, nodes in subgrids:
        count = sum(len(r) for r in nodes)
        out += rec_str("SUB_NAME", name) + rec_str("PARENT", parent) + rec_str("CREATED", "") + rec_str("UPDATED", "")
        out += rec_dbl("S_LAT", s) + rec_dbl("N_LAT", n) + rec_dbl("E_LONG", e) + rec_dbl("W_LONG", w)
        out += rec_dbl("LAT_INC", dlat) + rec_dbl("LONG_INC", dlon) + rec_int("GS_COUNT", count)
        for row in nodes:
            for lat, lon in row:
                out += struct.pack("<4f", lat, lon, 0.0, 0.0)
    out += b"END     " + bytes(8)
    return bytes(out)


def nadcon_as_ntv2(xmin, dx, nc, ymin, dy, nr, los, las):
    # Columns of the NTv2 file run westward from the east edge.
    nodes = [[(las[r][nc - 1 - k], los[r][nc - 1 - k]) for k in range(nc)] for r in range(nr)]
    east = -(xmin + (nc - 1) * dx) * 3600
    west = -xmin * 3600
    return ntv2([("NADCON", "NONE", ymin * 3600, (ymin + (nr - 1) * dy) * 3600, east, west, dy * 3600, dx * 3600,
                  nodes)])


def grid_nodes(seed, rows, cols):
    los, las = shifts(seed, cols, rows)
    return [[(las[r][c], los[r][c]) for c in range(cols)] for r in range(rows)]


def nested():
    # A: lon -80..-70, lat 40..50 at 1 degree; C: child of A, lon -76..-74, lat 44..46 at
    # 0.25 degree; B: lon -90..-80 (sharing A's west edge), lat 40..50 at 2 degrees.
    a = ("GRIDA", "NONE", 40 * 3600, 50 * 3600, 70 * 3600, 80 * 3600, 3600.0, 3600.0, grid_nodes(11, 11, 11))
    c = ("GRIDC", "GRIDA", 44 * 3600, 46 * 3600, 74 * 3600, 76 * 3600, 900.0, 900.0, grid_nodes(12, 9, 9))
    b = ("GRIDB", "NONE", 40 * 3600, 50 * 3600, 80 * 3600, 90 * 3600, 7200.0, 7200.0, grid_nodes(13, 6, 6))
    return ntv2([a, c, b])


def cct(grid, points, inverse):
    args = ["cct", "-d", "12", "+proj=hgridshift", "+grids=" + grid] + (["+inv"] if inverse else [])
    text = "".join("%.12f %.12f 0 0\n" % p for p in points)
    res = subprocess.run(args, input=text, capture_output=True, text=True, check=True,
                         env=dict(os.environ, PROJ_NETWORK="OFF"))
    rows = []
    for line in res.stdout.strip().split("\n"):
        v = line.split()
        rows.append((float(v[0]), float(v[1])))
    return rows


def main():
    os.makedirs(GRIDS, exist_ok=True)
    rnd = random.Random(20261214)
    table = []
    with tempfile.TemporaryDirectory() as tmp:
        for i, (name, xmin, dx, nc, ymin, dy, nr) in enumerate(AREAS):
            # The header keeps them as f32: PROJ gets the same lattice.
            xmin, dx, ymin, dy = (struct.unpack("<f", struct.pack("<f", v))[0] for v in (xmin, dx, ymin, dy))
            los, las = shifts(100 + i, nc, nr)
            write_nadcon(os.path.join(GRIDS, name + ".los"), xmin, dx, nc, ymin, dy, nr, los)
            write_nadcon(os.path.join(GRIDS, name + ".las"), xmin, dx, nc, ymin, dy, nr, las)
            gsb = os.path.join(tmp, name + ".gsb")
            with open(gsb, "wb") as f:
                f.write(nadcon_as_ntv2(xmin, dx, nc, ymin, dy, nr, los, las))
            east, north = xmin + (nc - 1) * dx, ymin + (nr - 1) * dy
            pts = [(rnd.uniform(xmin + dx / 10, east - dx / 10), rnd.uniform(ymin + dy / 10, north - dy / 10))
                   for _ in range(12)]
            # Nodes and cell edges themselves.
            pts += [(xmin + 3 * dx, ymin + 2 * dy), (xmin + 3.5 * dx, ymin + 2 * dy), (xmin + 3 * dx, ymin + 2.5 * dy)]
            fwd = cct(gsb, pts, False)
            inv = cct(gsb, pts, True)
            for p, f, v in zip(pts, fwd, inv):
                table.append(["nadcon", name, "%.12f" % p[0], "%.12f" % p[1], "%.12f" % f[0], "%.12f" % f[1],
                              "%.12f" % v[0], "%.12f" % v[1]])
        path = os.path.join(GRIDS, "nested.gsb")
        with open(path, "wb") as f:
            f.write(nested())
        pts = [(rnd.uniform(-89.9, -70.1), rnd.uniform(40.1, 49.9)) for _ in range(30)]
        pts += [(rnd.uniform(-75.9, -74.1), rnd.uniform(44.1, 45.9)) for _ in range(10)]
        pts += [(-75.0, 45.0), (-77.0, 47.0), (-84.0, 44.0), (-74.5, 44.5)]
        fwd = cct(path, pts, False)
        inv = cct(path, pts, True)
        for p, f, v in zip(pts, fwd, inv):
            table.append(["ntv2", "nested.gsb", "%.12f" % p[0], "%.12f" % p[1], "%.12f" % f[0], "%.12f" % f[1],
                          "%.12f" % v[0], "%.12f" % v[1]])
    with open(OUT, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["kind", "grid", "lon", "lat", "fwd_lon", "fwd_lat", "inv_lon", "inv_lat"])
        w.writerows(table)
    print("%s: %d rows" % (os.path.relpath(OUT, ROOT), len(table)), file=sys.stderr)


if __name__ == "__main__":
    main()
