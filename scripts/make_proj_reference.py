#!/usr/bin/env python3
"""Reference tables for the coordinate-system tests, made with PROJ (Debian proj-bin).

Writes core/tests/coordsys/data/projections.csv and datum_shifts.csv. The tests compare
the system's own projections and datum shifts with these tables; they never need PROJ.

  apt-get install -y proj-bin      # cs2cs and cct
  python3 scripts/make_proj_reference.py

Sign conventions of the system that the mapping below takes care of:
- Seven-parameter datums carry coordinate-frame rotations; PROJ's +towgs84 takes
  position-vector rotations, so the rotations are negated.
- A datum conversion from A to B uses the parameter differences A - B: with B = WGS 84 (all
  zero) that is A's own parameters.
- Transverse Mercator (types 8 and 24) is compared with PROJ's exact algorithm, type 8
  out to 60 degrees from its central meridian (its zones' default bounds). Type 24
  projects as with scale factor 1 and origin latitude 0 whatever its parameters say, so a
  type 24 case with other parameters is compared with PROJ given k_0=1 and lat_0=0.
- Azimuthal equidistant and the spherical members use a sphere of radius a.
- New Zealand Map Grid (type 18) on the International ellipsoid, at the published origin.
"""
import csv
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "tests", "coordsys", "data")

# Ellipsoid number of the system -> (a, 1/f); 1/f 0 is a sphere.
ELLIPSOIDS = {
    0: (6378137.0, 298.257222101),   # GRS 80
    4: (6378388.0, 297.0),           # International 1924
    7: (6378206.4, 294.9786982),     # Clarke 1866
    9: (6377563.396, 299.3249646),   # Airy 1830
    10: (6377397.155, 299.1528128),  # Bessel 1841
    12: (6370997.0, 0.0),            # sphere
    28: (6378137.0, 298.257223563),  # WGS 84
}

# Unit id of the system -> PROJ unit.
UNITS = {7: "m", 8: "us-ft", 1: "km"}


def ell_args(ell):
    a, rf = ELLIPSOIDS[ell]
    return ["+a=%r" % a] + (["+rf=%r" % rf] if rf else ["+b=%r" % a])


def sphere_args(ell):
    return ["+R=%r" % ELLIPSOIDS[ell][0]]


def frange(lo, hi, n):
    return [lo + (hi - lo) * i / (n - 1) for i in range(n)]


def grid(lons, lats):
    return [(x, y) for x in lons for y in lats]


def run_cs2cs(src, dst, points):
    cmd = ["cs2cs", "-f", "%.12f"] + src + ["+to"] + dst
    text = "".join("%.12f %.12f\n" % p for p in points)
    res = subprocess.run(cmd, input=text, capture_output=True, text=True, check=True)
    out = []
    for line in res.stdout.strip().split("\n"):
        parts = line.split()
        out.append((float(parts[0]), float(parts[1])))
    return out


def run_cct(op, points):
    cmd = ["cct", "-d", "12"] + op
    text = "".join("%.12f %.12f 0 0\n" % p for p in points)
    res = subprocess.run(cmd, input=text, capture_output=True, text=True, check=True)
    out = []
    for line in res.stdout.strip().split("\n"):
        parts = line.split()
        out.append((float(parts[0]), float(parts[1])))
    return out


# (case name, type, ellipsoid, units, six params, PROJ projection args, points)
def projection_cases():
    c = []
    zone = grid(frange(-3, 3, 5), frange(-60, 70, 6))
    for ell in (0, 9, 10):
        c.append(("tmerc_zone_%d" % ell, 8, ell, 7, [9, 0, 0.9996, 500000, 0],
                  ["+proj=tmerc", "+lat_0=0", "+lon_0=9", "+k_0=0.9996", "+x_0=500000", "+y_0=0"],
                  [(9 + x, y) for x, y in zone]))
    c.append(("tmerc_origin_lat", 8, 9, 7, [-2, 49, 0.9996012717, 400000, -100000],
              ["+proj=tmerc", "+lat_0=49", "+lon_0=-2", "+k_0=0.9996012717", "+x_0=400000", "+y_0=-100000"],
              grid(frange(-5, 1, 4), frange(49.5, 59, 5))))
    c.append(("tmerc_us_feet", 8, 7, 8, [-81, 24, 0.999941177, 656166.667, 0],
              ["+proj=tmerc", "+lat_0=24", "+lon_0=-81", "+k_0=0.999941177", "+x_0=200000.0001016",
               "+y_0=0", "+units=us-ft"],
              grid(frange(-83, -79, 4), frange(24.5, 31, 4))))
    # Far beyond a zone: out to 60 degrees either side, where Snyder's series were
    # kilometres off; a central meridian near the antimeridian, places across it; an
    # origin latitude south of the equator.
    wide = grid(frange(-60, 60, 13), frange(-80, 80, 9))
    for ell in (0, 7):
        c.append(("tmerc_wide_%d" % ell, 8, ell, 7, [-147, 0, 0.9996, 500000, 0],
                  ["+proj=tmerc", "+lat_0=0", "+lon_0=-147", "+k_0=0.9996", "+x_0=500000", "+y_0=0"],
                  [(-147 + x, y) for x, y in wide]))
    c.append(("tmerc_wide_antimeridian", 8, 28, 7, [177, 0, 0.9996, 500000, 10000000],
              ["+proj=tmerc", "+lat_0=0", "+lon_0=177", "+k_0=0.9996", "+x_0=500000", "+y_0=10000000"],
              grid([-123, -150, -179.5, 179.5, 150, 120], frange(-75, 75, 7))))
    c.append(("tmerc_wide_origin_lat", 8, 4, 7, [25, -30, 1, 0, 0],
              ["+proj=tmerc", "+lat_0=-30", "+lon_0=25", "+k_0=1", "+x_0=0", "+y_0=0"],
              grid(frange(-35, 85, 7), frange(-70, 60, 6))))
    for ell in (0, 4):
        c.append(("tmerc_kruger_%d" % ell, 24, ell, 7, [27, 0, 1, 3500000, 0],
                  ["+proj=tmerc", "+lat_0=0", "+lon_0=27", "+k_0=1", "+x_0=3500000", "+y_0=0"],
                  grid(frange(24, 30, 5), frange(59, 70, 5))))
    c.append(("tmerc_kruger_params_ignored", 24, 0, 7, [-75, 10, 0.9996, 500000, 100000],
              ["+proj=tmerc", "+lat_0=0", "+lon_0=-75", "+k_0=1", "+x_0=500000", "+y_0=100000"],
              grid(frange(-78, -72, 4), frange(-40, 60, 6))))
    c.append(("albers_usa", 9, 0, 7, [-96, 23, 29.5, 45.5, 0, 0],
              ["+proj=aea", "+lat_0=23", "+lon_0=-96", "+lat_1=29.5", "+lat_2=45.5", "+x_0=0", "+y_0=0"],
              grid(frange(-125, -67, 6), frange(20, 60, 5))))
    c.append(("albers_south", 9, 4, 7, [132, 0, -18, -36, 100000, 200000],
              ["+proj=aea", "+lat_0=0", "+lon_0=132", "+lat_1=-18", "+lat_2=-36", "+x_0=100000", "+y_0=200000"],
              grid(frange(112, 154, 5), frange(-44, -10, 5))))
    c.append(("albers_sphere", 9, 12, 1, [10, 30, 40, 60, 0, 0],
              ["+proj=aea", "+lat_0=30", "+lon_0=10", "+lat_1=40", "+lat_2=60", "+x_0=0", "+y_0=0", "+units=km"],
              grid(frange(-20, 40, 5), frange(30, 75, 5))))
    c.append(("lcc_two", 3, 7, 7, [-100, 40, 33, 45, 1000000, 500000],
              ["+proj=lcc", "+lat_0=40", "+lon_0=-100", "+lat_1=33", "+lat_2=45", "+x_0=1000000", "+y_0=500000"],
              grid(frange(-125, -70, 6), frange(20, 60, 5))))
    c.append(("lcc_one", 3, 4, 7, [3, 46.5, 46.5, 46.5, 700000, 6600000],
              ["+proj=lcc", "+lat_0=46.5", "+lon_0=3", "+lat_1=46.5", "+lat_2=46.5", "+x_0=700000", "+y_0=6600000"],
              grid(frange(-5, 10, 5), frange(41, 52, 5))))
    c.append(("lcc_south", 3, 0, 7, [135, -32, -28, -36, 1000000, 2000000],
              ["+proj=lcc", "+lat_0=-32", "+lon_0=135", "+lat_1=-28", "+lat_2=-36", "+x_0=1000000", "+y_0=2000000"],
              grid(frange(115, 155, 5), frange(-44, -12, 5))))
    c.append(("mercator", 10, 28, 7, [0], ["+proj=merc", "+lon_0=0"], grid(frange(-170, 170, 5), frange(-80, 84, 6))))
    c.append(("mercator_true_scale", 26, 4, 7, [100, 20], ["+proj=merc", "+lon_0=100", "+lat_ts=20"],
              grid(frange(60, 140, 5), frange(-60, 60, 5))))
    c.append(("eqdc", 6, 7, 7, [-96, 23, 29.5, 45.5, 0, 0],
              ["+proj=eqdc", "+lat_0=23", "+lon_0=-96", "+lat_1=29.5", "+lat_2=45.5", "+x_0=0", "+y_0=0"],
              grid(frange(-125, -67, 5), frange(20, 60, 5))))
    c.append(("laea_oblique", 4, 0, 7, [10, 52, 90], ["+proj=laea", "+lat_0=52", "+lon_0=10"],
              grid(frange(-20, 40, 5), frange(30, 72, 5))))
    c.append(("laea_north", 4, 28, 7, [0, 90, 90], ["+proj=laea", "+lat_0=90", "+lon_0=0"],
              grid(frange(-170, 170, 5), frange(50, 88, 4))))
    c.append(("laea_sphere", 29, 12, 7, [-100, 45, 90], ["+proj=laea", "+lat_0=45", "+lon_0=-100"],
              grid(frange(-140, -60, 5), frange(10, 80, 5))))
    c.append(("aeqd_oblique", 5, 28, 7, [0, 51.5, 180], ["+proj=aeqd", "+lat_0=51.5", "+lon_0=0"],
              grid(frange(-60, 60, 5), frange(-10, 80, 5))))
    c.append(("aeqd_north", 28, 28, 7, [0, 90, 180], ["+proj=aeqd", "+lat_0=90", "+lon_0=0"],
              grid(frange(-170, 170, 5), frange(10, 85, 4))))
    c.append(("stere_oblique", 20, 10, 7, [5.387638889, 52.156160556, 0.9999079, 155000, 463000],
              ["+proj=stere", "+lat_0=52.156160556", "+lon_0=5.387638889", "+k_0=0.9999079", "+x_0=155000",
               "+y_0=463000"],
              grid(frange(3, 7.5, 4), frange(50.5, 53.8, 4))))
    c.append(("stere_north", 20, 28, 7, [0, 90, 0.994, 2000000, 2000000],
              ["+proj=stere", "+lat_0=90", "+lon_0=0", "+k_0=0.994", "+x_0=2000000", "+y_0=2000000"],
              grid(frange(-170, 170, 5), frange(60, 89, 4))))
    c.append(("stere_south", 20, 28, 7, [0, -90, 0.994, 2000000, 2000000],
              ["+proj=stere", "+lat_0=-90", "+lon_0=0", "+k_0=0.994", "+x_0=2000000", "+y_0=2000000"],
              grid(frange(-170, 170, 5), frange(-89, -60, 4))))
    c.append(("sterea", 31, 10, 7, [5.387638889, 52.156160556, 0.9999079, 155000, 463000],
              ["+proj=sterea", "+lat_0=52.156160556", "+lon_0=5.387638889", "+k_0=0.9999079", "+x_0=155000",
               "+y_0=463000"],
              grid(frange(3, 7.5, 4), frange(50.5, 53.8, 4))))
    c.append(("polyconic", 27, 7, 7, [-54, 0, 5000000, 10000000],
              ["+proj=poly", "+lat_0=0", "+lon_0=-54", "+x_0=5000000", "+y_0=10000000"],
              grid(frange(-74, -34, 5), frange(-33, 5, 5))))
    c.append(("cassini", 30, 9, 7, [-61.33333333333, 10.44166666667, 86501.46392052, 65379.0134283],
              ["+proj=cass", "+lat_0=10.44166666667", "+lon_0=-61.33333333333", "+x_0=86501.46392052",
               "+y_0=65379.0134283"],
              grid(frange(-62, -60.5, 4), frange(9.8, 11.5, 4))))
    c.append(("hotine", 7, 4, 7, [115, 4, 53.31582047222, 0.99984, 0, 0],
              ["+proj=omerc", "+no_uoff", "+lat_0=4", "+lonc=115", "+alpha=53.31582047222", "+k_0=0.99984",
               "+x_0=0", "+y_0=0"],
              grid(frange(109, 120, 4), frange(0.5, 7.5, 4))))
    c.append(("swiss", 25, 10, 7, [7.43958333333, 46.95240555556, 600000, 200000],
              ["+proj=somerc", "+lat_0=46.95240555556", "+lon_0=7.43958333333", "+k_0=1", "+x_0=600000",
               "+y_0=200000"],
              grid(frange(5.8, 10.6, 4), frange(45.7, 47.9, 4))))
    c.append(("krovak", 32, 10, 7, [24.83333333333, 49.5, 78.5, 30.28813975277778, 0, 0],
              ["+proj=krovak", "+lat_0=49.5", "+lon_0=24.83333333333", "+alpha=30.28813975277778", "+lat_ts=78.5",
               "+k=0.9999", "+x_0=0", "+y_0=0"],
              grid(frange(12, 23, 4), frange(47.5, 51.2, 4))))
    nz = grid(frange(166, 179, 5), frange(-47.5, -34, 6))
    c.append(("nzmg", 18, 4, 7, [173, -41, 2510000, 6023150],
              ["+proj=nzmg", "+lat_0=-41", "+lon_0=173", "+x_0=2510000", "+y_0=6023150"], nz))
    # PROJ's nzmg keeps the published origin and false values whatever it is given: the
    # other origins are tested by the system's own tests.
    c.append(("nzmg_km", 18, 4, 1, [173, -41, 2510, 6023.15], ["+proj=nzmg", "+units=km"], nz))
    # Places more than 180 degrees from the central meridian: PROJ folds the difference into
    # the half turn either side before projecting, and answers inverse longitudes within
    # -180..180. Cases named *_far hold only such places (and the tests check that the
    # inverse gives them back as they stand).
    c.append(("albers_usa_far", 9, 0, 7, [-96, 23, 29.5, 45.5, 0, 0],
              ["+proj=aea", "+lat_0=23", "+lon_0=-96", "+lat_1=29.5", "+lat_2=45.5", "+x_0=0", "+y_0=0"],
              grid([85, 100, 121, 150, 179.5], frange(-30, 70, 5))))
    c.append(("albers_south_far", 9, 4, 7, [132, 0, -18, -36, 100000, 200000],
              ["+proj=aea", "+lat_0=0", "+lon_0=132", "+lat_1=-18", "+lat_2=-36", "+x_0=100000", "+y_0=200000"],
              grid([-179.5, -150, -100, -60], frange(-60, 40, 5))))
    c.append(("lcc_two_far", 3, 7, 7, [-100, 40, 33, 45, 1000000, 500000],
              ["+proj=lcc", "+lat_0=40", "+lon_0=-100", "+lat_1=33", "+lat_2=45", "+x_0=1000000", "+y_0=500000"],
              grid([81, 110, 140, 179.5], frange(-20, 80, 5))))
    c.append(("lcc_south_far", 3, 0, 7, [135, -32, -28, -36, 1000000, 2000000],
              ["+proj=lcc", "+lat_0=-32", "+lon_0=135", "+lat_1=-28", "+lat_2=-36", "+x_0=1000000", "+y_0=2000000"],
              grid([-179.5, -120, -60, -46], frange(-80, 20, 5))))
    # Alaska's Albers system: the Aleutians west of 180 lie a little over half a turn east.
    c.append(("albers_alaska_far", 9, 0, 7, [-154, 50, 55, 65, 0, 0],
              ["+proj=aea", "+lat_0=50", "+lon_0=-154", "+lat_1=55", "+lat_2=65", "+x_0=0", "+y_0=0"],
              grid([172, 175, 179.5], [51, 52.5, 54])))
    c.append(("eqdc_far", 6, 7, 7, [170, 23, 29.5, 45.5, 0, 0],
              ["+proj=eqdc", "+lat_0=23", "+lon_0=170", "+lat_1=29.5", "+lat_2=45.5", "+x_0=0", "+y_0=0"],
              grid([-179.5, -165, -150, -130], frange(20, 60, 5))))
    c.append(("polyconic_far", 27, 7, 7, [170, 0, 5000000, 10000000],
              ["+proj=poly", "+lat_0=0", "+lon_0=170", "+x_0=5000000", "+y_0=10000000"],
              grid([-175, -165, -150], [-33, -10, 10, 40])))
    c.append(("laea_sphere_far", 29, 12, 7, [-100, 45, 90], ["+proj=laea", "+lat_0=45", "+lon_0=-100"],
              grid([81, 120, 160, 179.5], frange(55, 85, 4))))
    c.append(("laea_oblique_far", 4, 0, 7, [10, 52, 90], ["+proj=laea", "+lat_0=52", "+lon_0=10"],
              grid([-179.5, -175, -171], frange(40, 80, 4))))
    c.append(("aeqd_oblique_far", 5, 28, 7, [-100, 51.5, 180], ["+proj=aeqd", "+lat_0=51.5", "+lon_0=-100"],
              grid([81, 120, 179.5], frange(-10, 80, 4))))
    c.append(("stere_north_far", 20, 28, 7, [-100, 90, 0.994, 2000000, 2000000],
              ["+proj=stere", "+lat_0=90", "+lon_0=-100", "+k_0=0.994", "+x_0=2000000", "+y_0=2000000"],
              grid([81, 120, 160, 179.5], frange(60, 89, 4))))
    # Zones beside the antimeridian: places on its other side are more than half a turn
    # from the central meridian as their longitudes stand, and come back as they stand.
    c.append(("tmerc_zone_60_far", 8, 28, 7, [177, 0, 0.9996, 500000, 0],
              ["+proj=tmerc", "+lat_0=0", "+lon_0=177", "+k_0=0.9996", "+x_0=500000", "+y_0=0"],
              grid([-179.5, -175, -156, -123], frange(-60, 70, 4))))
    c.append(("tmerc_zone_1_far", 8, 0, 7, [-177, 0, 0.9996, 500000, 0],
              ["+proj=tmerc", "+lat_0=0", "+lon_0=-177", "+k_0=0.9996", "+x_0=500000", "+y_0=0"],
              grid([176.5, 179.5, 166, 120], frange(-60, 70, 4))))
    c.append(("tmerc_kruger_far", 24, 0, 7, [-177, 0, 1, 500000, 0],
              ["+proj=tmerc", "+lat_0=0", "+lon_0=-177", "+k_0=1", "+x_0=500000", "+y_0=0"],
              grid([176.5, 179.5], frange(-40, 40, 3))))
    world = grid(frange(-170, 170, 6), frange(-80, 80, 7))
    sph = [
        ("cea", 2, [0, 30], ["+proj=cea", "+lon_0=0", "+lat_ts=30"]),
        ("miller", 11, [20], ["+proj=mill", "+lon_0=20"]),
        ("mollweide", 13, [0], ["+proj=moll", "+lon_0=0"]),
        ("eckert4", 14, [0], ["+proj=eck4", "+lon_0=0"]),
        ("eckert6", 15, [-30], ["+proj=eck6", "+lon_0=-30"]),
        ("sinusoidal", 16, [0], ["+proj=sinu", "+lon_0=0"]),
        ("gall", 17, [0], ["+proj=gall", "+lon_0=0"]),
    ]
    for name, typ, params, args in sph:
        # Longitudes within 180 degrees of the origin (the system does not wrap them).
        lon0 = params[0]
        pts = [(x if abs(x - lon0) <= 180 else x - 360 * (1 if x > lon0 else -1), y) for x, y in world]
        c.append((name, typ, 28, 7, params, args, pts))
    return c


def write_projections():
    rows = []
    for name, typ, ell, units, params, args, pts in projection_cases():
        spherical = typ in (2, 5, 11, 13, 14, 15, 16, 17, 28)
        e = sphere_args(ell) if spherical else ell_args(ell)
        src = ["+proj=longlat"] + (sphere_args(ell) if spherical else ell_args(ell)) + ["+no_defs"]
        dst = args + e + ["+no_defs"]
        if "+units=" not in " ".join(args):
            dst = dst + ["+units=m"]
        out = run_cs2cs(src, dst, pts)
        p = list(params) + [0] * (6 - len(params))
        for (lon, lat), (x, y) in zip(pts, out):
            if x != x or abs(x) > 1e15:
                continue
            rows.append([name, typ, ell, units] + ["%.12g" % v for v in p] +
                        ["%.10f" % lon, "%.10f" % lat, "%.6f" % x, "%.6f" % y])
    with open(os.path.join(OUT, "projections.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["case", "type", "ellipsoid", "units", "p0", "p1", "p2", "p3", "p4", "p5", "lon", "lat", "x", "y"])
        w.writerows(rows)
    return len(rows)


# Datum shifts: (case, source datum number, destination datum number, method, points).
# The parameters are those of the system's own tables (repeated here for PROJ).
THREE = {62: (7, -8, 160, 176), 79: (9, 375, -111, 431), 28: (4, -87, -98, -121), 104: (28, 0, 0, 0)}
SEVEN = {
    1000: (10, 582, 105, 414, -1.04, -0.35, 3.08, 8.3),
    1003: (10, 660.077, 13.551, 369.344, 0.804816, 0.577692, 0.952236, 5.66),
    1016: (4, -96.062, -82.428, -121.754, -4.801, -0.345, 1.376, 1.496),
    1019: (4, -99.059, 53.322, -112.486, -0.419, 0.83, -1.885, 0.999999),
}


def inv_f(ell):
    rf = ELLIPSOIDS[ell][1]
    return 0.0 if rf == 0 else 1.0 / rf


def write_datums():
    rows = []
    europe = grid(frange(-8, 25, 5), frange(36, 60, 5))
    america = grid(frange(-120, -70, 5), frange(25, 50, 5))
    # Molodensky: PROJ's standard Molodensky with the same differences.
    for name, src, dst, pts in (("molodensky_nad27_wgs84", 62, 104, america),
                                ("molodensky_wgs84_nad27", 104, 62, america),
                                ("molodensky_osgb_ed50", 79, 28, europe),
                                ("molodensky_ed50_wgs84", 28, 104, europe)):
        se, sx, sy, sz = THREE[src]
        de, dx, dy, dz = THREE[dst]
        a = ELLIPSOIDS[se][0]
        op = ["+proj=molodensky", "+a=%r" % a, "+rf=%r" % ELLIPSOIDS[se][1],
              "+da=%r" % (ELLIPSOIDS[de][0] - a), "+df=%r" % (inv_f(de) - inv_f(se)),
              "+dx=%r" % (sx - dx), "+dy=%r" % (sy - dy), "+dz=%r" % (sz - dz)]
        out = run_cct(op, pts)
        for (lon, lat), (x, y) in zip(pts, out):
            rows.append([name, src, dst, "%.10f" % lon, "%.10f" % lat, "%.10f" % x, "%.10f" % y])
    # Seven parameters: geocentric Helmert through cs2cs, rotations negated.
    for num, (ell, dx, dy, dz, rx, ry, rz, s) in SEVEN.items():
        pts = europe
        tow = "+towgs84=%r,%r,%r,%r,%r,%r,%r" % (dx, dy, dz, -rx, -ry, -rz, s)
        src = ["+proj=longlat"] + ell_args(ell) + [tow, "+no_defs"]
        dst = ["+proj=longlat", "+datum=WGS84", "+no_defs"]
        out = run_cs2cs(src, dst, pts)
        for (lon, lat), (x, y) in zip(pts, out):
            rows.append(["bursawolf_%d_wgs84" % num, num, 104, "%.10f" % lon, "%.10f" % lat, "%.10f" % x, "%.10f" % y])
        back = run_cs2cs(dst, src, pts)
        for (lon, lat), (x, y) in zip(pts, back):
            rows.append(["bursawolf_wgs84_%d" % num, 104, num, "%.10f" % lon, "%.10f" % lat, "%.10f" % x, "%.10f" % y])
    with open(os.path.join(OUT, "datum_shifts.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["case", "src_datum", "dst_datum", "lon", "lat", "lon_out", "lat_out"])
        w.writerows(rows)
    return len(rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    n = write_projections()
    m = write_datums()
    print("projections.csv: %d rows, datum_shifts.csv: %d rows" % (n, m), file=sys.stderr)


if __name__ == "__main__":
    main()
