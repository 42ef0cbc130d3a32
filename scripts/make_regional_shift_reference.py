#!/usr/bin/env python3
"""A small gr3df97a grid for the tests and its reference shifts, made with PROJ's cct
(Debian proj-bin) as the oracle.

  python3 scripts/make_regional_shift_reference.py

Writes core/tests/coordsys/data/grids/gr3df97a.bin: the grid file in its binary layout
(records of 64 bytes: three header records with the edges and steps, then one record per
node, column by column from the west, tX tY tZ at bytes 24, 32, 40), over France with
synthetic translations near the published ones (a smooth field with a seeded ripple, not
the published values). And core/tests/coordsys/data/gr3df97a.csv with, per point, the
point on GRS 80 (longitude, latitude) and PROJ's answer on the Clarke 1880 (IGN)
ellipsoid.

The translations of a point are the bilinear interpolation of its cell's four nodes;
PROJ then moves it with its standard Molodensky operation (+proj=molodensky, height 0)
from GRS 80 to Clarke 1880 (IGN) with the interpolated translations, negated: the grid
gives the translations from the French datum to the geocentric one.
"""
import csv
import math
import os
import random
import struct
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GRID = os.path.join(ROOT, "core", "tests", "coordsys", "data", "grids", "gr3df97a.bin")
OUT = os.path.join(ROOT, "core", "tests", "coordsys", "data", "gr3df97a.csv")

WEST, EAST, SOUTH, NORTH = -5.5, 9.5, 41.0, 52.0
LON_STEP, LAT_STEP = 1.0, 0.5
NLON = int((EAST - WEST) / LON_STEP)
NLAT = int((NORTH - SOUTH) / LAT_STEP)

GRS80 = (6378137.0, 298.257222101)
CLARKE_IGN = (6378249.2, 293.4660213)


def nodes():
    rnd = random.Random(97)
    t = {}
    for i in range(NLON + 1):
        for j in range(NLAT + 1):
            t[(i, j)] = (-168.0 + 2.0 * math.sin(0.2 * i) + rnd.uniform(-0.3, 0.3),
                         -60.0 + 1.5 * math.cos(0.15 * j + 0.1 * i) + rnd.uniform(-0.3, 0.3),
                         320.0 + 1.0 * math.sin(0.1 * i - 0.2 * j) + rnd.uniform(-0.3, 0.3))
    return t


def write_grid(t):
    header = bytearray(192)
    header[0:40] = b"gr3df97a test grid (synthetic values)   "
    struct.pack_into("<6d", header, 48, WEST, EAST, SOUTH, NORTH, LON_STEP, LAT_STEP)
    out = bytearray(header)
    for i in range(NLON + 1):
        for j in range(NLAT + 1):
            rec = bytearray(64)
            lon, lat = WEST + i * LON_STEP, SOUTH + j * LAT_STEP
            struct.pack_into("<3d", rec, 0, lon, lat, 0.0)
            struct.pack_into("<3d", rec, 24, *t[(i, j)])
            out += rec
    with open(GRID, "wb") as f:
        f.write(out)


def interpolate(t, lon, lat):
    i = int((lon - WEST) / LON_STEP)
    j = int((lat - SOUTH) / LAT_STEP)
    i2 = i if lon in (WEST, EAST) else i + 1
    j2 = j if lat in (SOUTH, NORTH) else j + 1
    fx = (lon - (i * LON_STEP + WEST)) / LON_STEP
    fy = (lat - (j * LAT_STEP + SOUTH)) / LAT_STEP
    a, b, c, d = t[(i, j)], t[(i, j2)], t[(i2, j)], t[(i2, j2)]
    return [(1 - fx) * (1 - fy) * a[k] + (1 - fx) * fy * b[k] + fx * (1 - fy) * c[k] + fx * fy * d[k]
            for k in range(3)]


def molodensky(lon, lat, tr):
    da = CLARKE_IGN[0] - GRS80[0]
    df = 1 / CLARKE_IGN[1] - 1 / GRS80[1]
    args = ["cct", "-d", "12", "+proj=molodensky", "+a=%.17g" % GRS80[0], "+rf=%.17g" % GRS80[1],
            "+da=%.17g" % da, "+df=%.17g" % df,
            "+dx=%.17g" % -tr[0], "+dy=%.17g" % -tr[1], "+dz=%.17g" % -tr[2]]
    res = subprocess.run(args, input="%.15f %.15f 0 0\n" % (lon, lat), capture_output=True, text=True,
                         check=True)
    f = res.stdout.split()
    return float(f[0]), float(f[1])


def main():
    t = nodes()
    write_grid(t)
    rnd = random.Random(1997)
    pts = [(rnd.uniform(WEST, EAST), rnd.uniform(SOUTH, NORTH)) for _ in range(60)]
    # Nodes, edges and corners: the cell of a point on the east or north edge is one
    # column or row wide.
    pts += [(WEST, SOUTH), (EAST, NORTH), (EAST, 45.1), (3.3, NORTH), (WEST, 47.6), (2.0, SOUTH),
            (2.5, 46.25), (EAST - 1e-9, NORTH - 1e-9)]
    with open(OUT, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["lon", "lat", "proj_lon", "proj_lat"])
        for lon, lat in pts:
            plon, plat = molodensky(lon, lat, interpolate(t, lon, lat))
            w.writerow(["%.15f" % lon, "%.15f" % lat, "%.12f" % plon, "%.12f" % plat])
    print("%d points, grid %d x %d nodes" % (len(pts), NLON + 1, NLAT + 1))


if __name__ == "__main__":
    main()
