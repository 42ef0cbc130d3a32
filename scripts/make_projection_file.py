#!/usr/bin/env python3
"""The projection file of the system (core/src/coordsys/data/corvane.PRJ), made from the
EPSG data that PROJ ships (its proj.db, Debian package proj-data), read with SQLite.

  python3 scripts/make_projection_file.py [path/to/proj.db]

Every geographic 2D and projected coordinate reference system of the EPSG authority that
is not deprecated becomes one line of the file when the system can express it exactly:
its projection method maps onto one of the projection types this build converts, its
ellipsoid is one of the system's ellipsoids, its datum has parameters to WGS 84 in
proj.db (or is WGS 84), and its units are units of the system. Everything else is left
out, and the script says how many systems were left out and why (on standard error).

A last category, "Non-Earth", holds one plane system per common unit (no bounds: the
picker asks for them).

The file's layout is the one the projection-file reader expects: a text file in the
system character set (WindowsLatin1), one line per category header ("--- name ---") or
entry. An entry is the name in double quotes with "\\p" and the EPSG code appended, then
the CoordSys value list: type (plus 1000 when an affine part follows), datum number (999
or 9999 followed by the datum's values when no built-in datum has its parameters),
units as a unit number, the projection parameters, and the affine part.

The system's own tables (ellipsoids, datums, units) are read from the sources so that
the file always agrees with them.

Choices made here, each a property of the system rather than of EPSG:
- Datum: the Helmert transformation to WGS 84 with the largest area of use (then the
  smallest accuracy figure, then the lowest code); rotations carried in the
  coordinate-frame convention of the system (position-vector ones are negated). A block
  equal to a built-in datum is written by its number (the lowest such number, except
  that NAD 83 is 74 and WGS 84 is 104, as the interchange files write them).
- Lambert conic conformal with one standard parallel and a scale factor below 1 becomes
  the equivalent cone with two standard parallels (where the scale is 1).
- Polar stereographic with a standard parallel becomes the polar form with the scale
  factor at the pole; Hotine oblique Mercator with its false origin at the projection
  centre becomes the form counted from the natural origin.
- Lambert azimuthal equal-area and Mercator, which take no false origin or scale here,
  carry them as an affine part in the same units.
- Projection parameters are rounded to 12 decimals, the precision the clause writer
  keeps, so that every entry written as a clause reads back to the same record.
"""
import math
import os
import re
import sqlite3
import sys
import unicodedata
from collections import Counter, defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "src", "coordsys", "data", "corvane.PRJ")
DATUM_SOURCE = os.path.join(ROOT, "core", "src", "coordsys", "datum_tables.cpp")
UNIT_SOURCE = os.path.join(ROOT, "core", "src", "foundation", "units.cpp")

# EPSG length units -> unit numbers of the system (by identity of the unit, checked
# against the factors of the system's unit table below).
EPSG_LENGTH_UNITS = {9001: 7, 9002: 3, 9003: 8, 9036: 1, 9030: 9, 9093: 0, 9096: 4, 9097: 31, 9098: 30}
INCH = 0.0254

# Datum numbers the system's own files use for datums whose parameters several built-in
# datums share (from the interchange fixtures: NAD 83 is 74, WGS 84 is 104).
PREFERRED_DATUM = {"6269": 74, "6326": 104}

# The transformation taken for a datum whose largest-area one is not the one the built-in
# tables and the NADCON grids are made for: NAD 27 in the conterminous United States.
TRANSFORMATION_OVERRIDE = {"6267": "1173"}

# The NonEarth entries, by unit number of the system, in the order the picker lists them.
NON_EARTH = [("metres", 7), ("kilometres", 1), ("centimetres", 6), ("millimetres", 5), ("feet", 3),
             ("US survey feet", 8), ("inches", 2), ("yards", 4), ("miles", 0), ("nautical miles", 9)]

# Projection types this build converts (the others are refused by the library).
BUILT_TYPES = set(range(0, 33)) - {21, 22, 23}


def read_own_tables():
    text = open(DATUM_SOURCE, encoding="utf-8").read()

    def block(name):
        start = text.index(name)
        body = text[text.index("{", text.index("=", start)) + 1:]
        rows = []
        depth = 0
        for m in re.finditer(r"\{([^{}]*)\}|\};", body):
            if m.group(0) == "};":
                break
            rows.append([float(v) for v in m.group(1).split(",")])
        return rows

    ellipsoids = block("kEllipsoidTable[")
    three = block("kDatumTable[")
    seven = block("kSevenParamTable[")
    units = {}
    utext = open(UNIT_SOURCE, encoding="utf-8").read()
    body = utext[utext.index("UnitTable[kUnitCount] = {"):]
    for i, m in enumerate(re.finditer(r"\{([0-9.e+-]+), (\d+), ([01])\}", body)):
        if i >= 38:
            break
        units[i] = (float(m.group(1)) * INCH, int(m.group(3)))
    return ellipsoids, three, seven, units


ELLIPSOIDS, THREE, SEVEN, UNITS = read_own_tables()


class Skip(Exception):
    pass


def to_latin1(text):
    out = []
    for ch in text:
        try:
            ch.encode("cp1252")
            out.append(ch)
        except UnicodeEncodeError:
            plain = unicodedata.normalize("NFKD", ch)
            plain = "".join(c for c in plain if not unicodedata.combining(c))
            try:
                plain.encode("cp1252")
                out.append(plain)
            except UnicodeEncodeError:
                out.append("?")
    return "".join(out)


def fmt(v):
    """A number kept to 12 decimals, as the clause writer writes it, in its shortest form."""
    s = "%.12f" % v
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    if s in ("-0", ""):
        return "0"
    short = repr(float(s))
    if "e" not in short and float(short) == float(s):
        short = short[:-2] if short.endswith(".0") else short
        return short
    return s


def fmtg(v):
    s = "%.12g" % v
    return "0" if s == "-0" else s


class Db:
    def __init__(self, path):
        self.c = sqlite3.connect(path)
        self.c.row_factory = sqlite3.Row
        self.uom = {}
        for r in self.c.execute("select auth_name, code, type, conv_factor from unit_of_measure"):
            self.uom[(r["auth_name"], str(r["code"]))] = (r["type"], r["conv_factor"])
        self.extent_cache = {}

    def q(self, sql, *args):
        return self.c.execute(sql, args).fetchall()

    def extent(self, table, auth, code):
        key = (table, auth, str(code))
        if key not in self.extent_cache:
            rows = self.q("select e.name, e.south_lat, e.north_lat, e.west_lon, e.east_lon from usage u "
                          "join extent e on e.auth_name=u.extent_auth_name and e.code=u.extent_code "
                          "where u.object_table_name=? and u.object_auth_name=? and u.object_code=?",
                          table, auth, str(code))
            self.extent_cache[key] = rows[0] if rows else None
        return self.extent_cache[key]


def angle_degrees(value, uom_auth, uom_code):
    code = int(uom_code)
    if code in (9102, 9122):
        return value
    if code in (9105, 9106):
        return value * 0.9
    if code == 9101:
        return math.degrees(value)
    if code == 9104:
        return value / 3600.0
    if code == 9103:
        return value / 60.0
    if code == 9110:  # sexagesimal DMS: DDD.MMSSsss
        sign = -1 if value < 0 else 1
        v = abs(value)
        text = "%.10f" % v
        whole, frac = text.split(".")
        frac = (frac + "0000000000")[:10]
        d = int(whole)
        m = int(frac[:2])
        s = float(frac[2:4] + "." + frac[4:])
        return sign * (d + m / 60.0 + s / 3600.0)
    raise Skip("angle unit %s" % uom_code)


def length_metres_factor(db, auth, code):
    kind, factor = db.uom.get((auth, str(code)), (None, None))
    if kind != "length" or not factor:
        raise Skip("length unit %s" % code)
    return factor


def own_unit(db, auth, code):
    """The system's unit number of an EPSG length unit, or Skip."""
    n = EPSG_LENGTH_UNITS.get(int(code))
    if n is None:
        raise Skip("unit %s not a unit of the system" % code)
    metres = length_metres_factor(db, auth, code)
    ours = UNITS[n][0]
    if abs(metres - ours) > 1e-12 * ours:
        raise Skip("unit %s differs from unit %d" % (code, n))
    return n


def scale_value(value, uom_code):
    code = int(uom_code)
    if code == 9201:
        return value
    if code == 9202:
        return 1.0 + value * 1e-6
    raise Skip("scale unit %s" % uom_code)


# --- Datums ---------------------------------------------------------------------------------


def ellipsoid_number(db, auth, code):
    r = db.q("select semi_major_axis, uom_auth_name, uom_code, inv_flattening, semi_minor_axis "
             "from ellipsoid where auth_name=? and code=?", auth, str(code))[0]
    a = r["semi_major_axis"] * length_metres_factor(db, r["uom_auth_name"], r["uom_code"])
    if r["inv_flattening"] is not None:
        rf = r["inv_flattening"]
    else:
        b = r["semi_minor_axis"] * length_metres_factor(db, r["uom_auth_name"], r["uom_code"])
        rf = 0.0 if b == a else a / (a - b)
    # The nearest of the system's ellipsoids within a millimetre and a relative 1e-9 of the
    # inverse flattening (close enough for rounded published figures, far enough apart
    # to tell WGS 84 from GRS 80).
    best = None
    for n, (oa, orf) in enumerate(ELLIPSOIDS):
        if n == 29:
            continue  # the same figures as 28, kept for records without datum
        if abs(oa - a) > 1e-3 or (orf == 0) != (rf == 0):
            continue
        miss = abs(orf - rf) / orf if orf else 0.0
        if miss > 1e-9:
            continue
        key = (miss, abs(oa - a), n)
        if best is None or key < best[0]:
            best = (key, n)
    best = best[1] if best else None
    if best is None:
        raise Skip("ellipsoid %s" % code)
    return best


HELMERT_3 = {"9603", "1031", "1035", "9604", "9605"}
HELMERT_CF = {"9607", "1032", "1038"}
HELMERT_PV = {"9606", "1033", "1037"}


def transformation_to_wgs84(db, datum_code):
    forced = TRANSFORMATION_OVERRIDE.get(str(datum_code))
    if forced:
        return db.q("select * from helmert_transformation_table where auth_name='EPSG' and code=?", forced)[0]
    rows = db.q(
        "select h.*, s.datum_code as sd from helmert_transformation_table h "
        "join geodetic_crs s on s.auth_name=h.source_crs_auth_name and s.code=h.source_crs_code "
        "join geodetic_crs t on t.auth_name=h.target_crs_auth_name and t.code=h.target_crs_code "
        "where h.auth_name='EPSG' and h.deprecated=0 and s.datum_auth_name='EPSG' and s.datum_code=? "
        "and t.datum_auth_name='EPSG' and t.datum_code='6326' "
        "and h.rate_tx is null and h.px is null", str(datum_code))
    best = None
    for r in rows:
        method = str(r["method_code"])
        if method not in HELMERT_3 | HELMERT_CF | HELMERT_PV:
            continue
        e = db.extent("helmert_transformation", r["auth_name"], r["code"])
        area = 0.0
        if e is not None and e["south_lat"] is not None:
            w, east = e["west_lon"], e["east_lon"]
            if east < w:
                east += 360
            area = (east - w) * (math.sin(math.radians(e["north_lat"])) - math.sin(math.radians(e["south_lat"])))
        acc = r["accuracy"] if r["accuracy"] is not None else 1e9
        key = (-area, acc, int(r["code"]))
        if best is None or key < best[0]:
            best = (key, r)
    return best[1] if best else None


def helmert_values(db, r):
    t = length_metres_factor(db, r["translation_uom_auth_name"], r["translation_uom_code"])
    dx, dy, dz = r["tx"] * t, r["ty"] * t, r["tz"] * t
    rot = [0.0, 0.0, 0.0]
    scale = 0.0
    method = str(r["method_code"])
    if method in HELMERT_CF | HELMERT_PV:
        ru = int(r["rotation_uom_code"])
        f = {9104: 1.0, 1031: 0.001}.get(ru)
        if f is None:
            kind, rad = db.uom.get((r["rotation_uom_auth_name"], str(ru)), (None, None))
            if kind != "angle" or not rad:
                raise Skip("rotation unit %s" % ru)
            f = rad * 180 / math.pi * 3600
        rot = [r["rx"] * f, r["ry"] * f, r["rz"] * f]
        if method in HELMERT_PV:
            rot = [-v for v in rot]
        su = int(r["scale_difference_uom_code"])
        fs = {9202: 1.0, 9201: 1e6, 1028: 1e-3}.get(su)
        if fs is None:
            raise Skip("scale unit %s" % su)
        scale = r["scale_difference"] * fs
    return [dx, dy, dz] + rot + [scale]


def greenwich_twin(db, d):
    m = re.match(r"^(.*\S)\s*\([^()]*\)$", d["name"])
    if not m:
        return None
    rows = db.q("select code from geodetic_datum where auth_name='EPSG' and deprecated=0 and name=? "
                "and ellipsoid_auth_name=? and ellipsoid_code=?", m.group(1), d["ellipsoid_auth_name"],
                str(d["ellipsoid_code"]))
    return str(rows[0]["code"]) if rows else None


def builtin_datum(ell, values, pm):
    """Numbers of built-in datums equal to the block, in table order."""
    found = []
    rounded = [round(v, 9) for v in values]
    if all(v == 0 for v in rounded[3:]) and pm == 0:
        for n, row in enumerate(THREE):
            if int(row[0]) == ell and [round(v, 9) for v in row[1:4]] == rounded[:3]:
                found.append(n)
    for i, row in enumerate(SEVEN):
        if int(row[0]) == ell and [round(v, 9) for v in row[1:8]] == rounded and round(row[8], 9) == round(pm, 9):
            found.append(1000 + i)
    return found


class DatumCache:
    def __init__(self, db):
        self.db = db
        self.cache = {}

    def fields(self, datum_code):
        if datum_code not in self.cache:
            try:
                self.cache[datum_code] = ("ok", self._fields(datum_code))
            except Skip as s:
                self.cache[datum_code] = ("skip", str(s))
        kind, value = self.cache[datum_code]
        if kind == "skip":
            raise Skip(value)
        return value

    def _fields(self, datum_code):
        db = self.db
        d = db.q("select * from geodetic_datum where auth_name='EPSG' and code=?", str(datum_code))[0]
        ell = ellipsoid_number(db, d["ellipsoid_auth_name"], d["ellipsoid_code"])
        pmr = db.q("select longitude, uom_auth_name, uom_code from prime_meridian where auth_name=? and code=?",
                   d["prime_meridian_auth_name"], str(d["prime_meridian_code"]))[0]
        pm = angle_degrees(pmr["longitude"], pmr["uom_auth_name"], pmr["uom_code"])
        if str(datum_code) == "6326":
            values = [0.0] * 7
        else:
            r = transformation_to_wgs84(db, datum_code)
            if r is None and pm != 0:
                # A datum with a prime meridian of its own has its parameters on the
                # same datum counted from Greenwich ("NTF (Paris)" and "NTF").
                twin = greenwich_twin(db, d)
                if twin is not None:
                    r = transformation_to_wgs84(db, twin)
            if r is None:
                raise Skip("datum without parameters to WGS 84")
            values = helmert_values(db, r)
        numbers = builtin_datum(ell, values, pm)
        if numbers:
            preferred = PREFERRED_DATUM.get(str(datum_code))
            return [str(preferred if preferred in numbers else numbers[0])]
        if all(v == 0 for v in values[3:]) and pm == 0:
            return ["999", str(ell)] + [fmtg(v) for v in values[:3]]
        return ["9999", str(ell)] + [fmtg(v) for v in values] + [fmtg(pm)]


# --- Projections ------------------------------------------------------------------------------


def conversion_params(db, auth, code):
    r = db.q("select * from conversion_table where auth_name=? and code=?", auth, str(code))[0]
    params = {}
    for i in range(1, 8):
        pc = r["param%d_code" % i]
        if pc is None:
            continue
        params[int(pc)] = (r["param%d_value" % i], r["param%d_uom_auth_name" % i], r["param%d_uom_code" % i])
    return str(r["method_code"]), params


class Params:
    def __init__(self, db, params, unit_key):
        self.db, self.p, self.unit_key = db, params, unit_key

    def has(self, code):
        return code in self.p

    def angle(self, code):
        v, a, u = self.p[code]
        return angle_degrees(v, a, u)

    def length(self, code):
        v, a, u = self.p[code]
        if not v:
            return 0.0
        if (a, str(u)) == self.unit_key:
            return v
        return v * length_metres_factor(self.db, a, u) / length_metres_factor(self.db, *self.unit_key)

    def scale(self, code):
        v, a, u = self.p[code]
        return scale_value(v, u)


def ecc(ell):
    a, rf = ELLIPSOIDS[ell]
    f = 0.0 if rf == 0 else 1.0 / rf
    return math.sqrt(f * (2 - f)), a


def lcc_m(e, phi):
    s = math.sin(phi)
    return math.cos(phi) / math.sqrt(1 - e * e * s * s)


def lcc_t(e, phi):
    s = math.sin(phi)
    return math.tan(math.pi / 4 - phi / 2) / ((1 - e * s) / (1 + e * s)) ** (e / 2)


def lcc_standard_parallels(e, lat0, k0):
    """The two parallels of unit scale of a one-parallel cone with scale k0 < 1."""
    phi0 = math.radians(lat0)
    n = math.sin(phi0)
    F = lcc_m(e, phi0) / (n * lcc_t(e, phi0) ** n)

    def k(phi):
        return k0 * F * n * lcc_t(e, phi) ** n / lcc_m(e, phi)

    def root(lo, hi):
        flo = k(lo) - 1
        for _ in range(200):
            mid = (lo + hi) / 2
            fm = k(mid) - 1
            if (fm < 0) == (flo < 0):
                lo, flo = mid, fm
            else:
                hi = mid
        return math.degrees((lo + hi) / 2)

    sign = 1 if phi0 > 0 else -1
    return root(phi0, sign * math.radians(89.9999999)), root(phi0, sign * math.radians(1e-7))


def polar_scale(e, lat_ts):
    phic = math.radians(abs(lat_ts))
    if abs(abs(lat_ts) - 90) < 1e-12:
        return 1.0
    mc = lcc_m(e, phic)
    tc = lcc_t(e, phic)
    return mc * math.sqrt((1 + e) ** (1 + e) * (1 - e) ** (1 - e)) / (2 * tc)


def hotine_b_to_a(e, a, latc, lonc, alpha, kc, ec, nc):
    phic = math.radians(latc)
    ac = math.radians(alpha)
    s, c = math.sin(phic), math.cos(phic)
    B = math.sqrt(1 + e * e * c ** 4 / (1 - e * e))
    A = a * B * kc * math.sqrt(1 - e * e) / (1 - e * e * s * s)
    D = B * math.sqrt(1 - e * e) / (c * math.sqrt(1 - e * e * s * s))
    D = max(D, 1.0)
    sign = 1 if phic >= 0 else -1
    if abs(alpha - 90) < 1e-12:
        F = D + math.sqrt(D * D - 1) * sign
        t0 = lcc_t(e, phic)
        G = (F - 1 / F) / 2
        gamma0 = math.asin(math.sin(ac) / D)
        lam0 = math.radians(lonc) - math.asin(G * math.tan(gamma0)) / B
        uc = A * (math.radians(lonc) - lam0)
    else:
        uc = (A / B) * math.atan(math.sqrt(D * D - 1) / math.cos(ac)) * sign
    w = abs(uc) * sign
    return ec - w * math.sin(ac), nc - w * math.cos(ac)


def projected_entry(db, datums, r):
    """(type, datum fields, unit, parameters, affine or None) of a projected CRS."""
    axes = db.q("select orientation, uom_auth_name, uom_code, coordinate_system_order from axis "
                "where coordinate_system_auth_name=? and coordinate_system_code=? order by coordinate_system_order",
                r["coordinate_system_auth_name"], str(r["coordinate_system_code"]))
    if len(axes) != 2:
        raise Skip("not two axes")
    orient = sorted(a["orientation"] for a in axes)
    if orient != ["east", "north"]:
        raise Skip("axes %s" % "/".join(a["orientation"] for a in axes))
    unit = own_unit(db, axes[0]["uom_auth_name"], axes[0]["uom_code"])
    if (axes[1]["uom_auth_name"], str(axes[1]["uom_code"])) != (axes[0]["uom_auth_name"], str(axes[0]["uom_code"])):
        raise Skip("axes in two units")
    unit_metres = UNITS[unit][0]
    g = db.q("select * from geodetic_crs where auth_name=? and code=?", r["geodetic_crs_auth_name"],
             str(r["geodetic_crs_code"]))[0]
    datum = datums.fields(str(g["datum_code"]))
    dres = db.q("select ellipsoid_auth_name, ellipsoid_code from geodetic_datum where auth_name='EPSG' and code=?",
                str(g["datum_code"]))[0]
    ell = ellipsoid_number(db, dres["ellipsoid_auth_name"], dres["ellipsoid_code"])
    e, a = ecc(ell)
    method, raw = conversion_params(db, r["conversion_auth_name"], r["conversion_code"])
    p = Params(db, raw, (axes[0]["uom_auth_name"], str(axes[0]["uom_code"])))
    affine = None

    def fe_fn(ecode=8806, ncode=8807):
        return (p.length(ecode) if p.has(ecode) else 0.0), (p.length(ncode) if p.has(ncode) else 0.0)

    if method == "9807":
        typ = 8
        fe, fn = fe_fn()
        vals = [p.angle(8802), p.angle(8801), p.scale(8805), fe, fn]
    elif method in ("9802", "9803"):
        typ = 3 if method == "9802" else 19
        vals = [p.angle(8822), p.angle(8821), p.angle(8823), p.angle(8824), p.length(8826), p.length(8827)]
    elif method == "9801":
        typ = 3
        k0 = p.scale(8805)
        lat0 = p.angle(8801)
        fe, fn = fe_fn()
        if abs(lat0) < 1e-9:
            raise Skip("Lambert conic on the equator")
        if abs(k0 - 1) < 1e-15:
            vals = [p.angle(8802), lat0, lat0, lat0, fe, fn]
        elif k0 < 1:
            lat1, lat2 = lcc_standard_parallels(e, lat0, k0)
            vals = [p.angle(8802), lat0, lat1, lat2, fe, fn]
        else:
            # A cone of scale above 1 everywhere has no parallels of unit scale: the
            # tangent cone scaled about its origin, which is what the scale factor does.
            vals = [p.angle(8802), lat0, lat0, lat0, 0.0, 0.0]
            affine = [k0, 0, fe, 0, k0, fn]
    elif method == "9822":
        typ = 9
        vals = [p.angle(8822), p.angle(8821), p.angle(8823), p.angle(8824), p.length(8826), p.length(8827)]
    elif method == "9806":
        typ = 30
        fe, fn = fe_fn()
        vals = [p.angle(8802), p.angle(8801), fe, fn]
    elif method == "9818":
        typ = 27
        fe, fn = fe_fn()
        vals = [p.angle(8802), p.angle(8801), fe, fn]
    elif method == "9811":
        typ = 18
        fe, fn = fe_fn()
        vals = [p.angle(8802), p.angle(8801), fe, fn]
    elif method == "9809":
        typ = 31
        fe, fn = fe_fn()
        vals = [p.angle(8802), p.angle(8801), p.scale(8805), fe, fn]
    elif method == "9810":
        typ = 20
        lat0 = p.angle(8801)
        if abs(abs(lat0) - 90) > 1e-12:
            raise Skip("polar stereographic off the pole")
        fe, fn = fe_fn()
        vals = [p.angle(8802), lat0, p.scale(8805), fe, fn]
    elif method == "9829":
        typ = 20
        lat_ts = p.angle(8832)
        fe, fn = fe_fn()
        vals = [p.angle(8833), 90.0 if lat_ts > 0 else -90.0, polar_scale(e, lat_ts), fe, fn]
    elif method in ("9820", "1027"):
        typ = 4
        fe, fn = fe_fn()
        vals = [p.angle(8802), p.angle(8801), 90.0]
        if fe or fn:
            affine = [1, 0, fe, 0, 1, fn]
    elif method == "9804":
        typ = 10
        if p.has(8801) and abs(p.angle(8801)) > 1e-12:
            raise Skip("Mercator with an origin latitude")
        k0 = p.scale(8805)
        fe, fn = fe_fn()
        vals = [p.angle(8802)]
        if k0 != 1 or fe or fn:
            affine = [k0, 0, fe, 0, k0, fn]
    elif method == "9805":
        typ = 26
        fe, fn = fe_fn()
        vals = [p.angle(8802), p.angle(8823)]
        if fe or fn:
            affine = [1, 0, fe, 0, 1, fn]
    elif method == "9812":
        typ = 7
        alpha, gamma = p.angle(8813), p.angle(8814)
        if abs(alpha - gamma) > 1e-9:
            raise Skip("Hotine oblique Mercator with its own grid angle")
        fe, fn = fe_fn()
        vals = [p.angle(8812), p.angle(8811), alpha, p.scale(8815), fe, fn]
    elif method == "9815" and abs(p.angle(8813) - 90) < 1e-12 and abs(p.angle(8814) - 90) < 1e-12:
        # An azimuth of 90 degrees at the centre is the Swiss oblique Mercator.
        typ = 25
        if abs(p.scale(8815) - 1) > 1e-15:
            raise Skip("Swiss oblique Mercator with a scale factor")
        vals = [p.angle(8812), p.angle(8811), p.length(8816), p.length(8817)]
    elif method == "9815":
        typ = 7
        alpha, gamma = p.angle(8813), p.angle(8814)
        if abs(alpha - gamma) > 1e-9:
            raise Skip("Hotine oblique Mercator with its own grid angle")
        latc, lonc, kc = p.angle(8811), p.angle(8812), p.scale(8815)
        ec, nc = p.length(8816), p.length(8817)
        fe, fn = hotine_b_to_a(e, a / unit_metres, latc, lonc, alpha, kc, ec, nc)
        vals = [lonc, latc, alpha, kc, fe, fn]
    elif method == "1041":
        typ = 32
        if abs(p.scale(8819) - 0.9999) > 1e-12:
            raise Skip("Krovak with another scale")
        fe, fn = fe_fn()
        vals = [p.angle(8833), p.angle(8811), p.angle(8818), p.angle(1036), fe, fn]
    else:
        raise Skip("projection method %s not built" % method)
    if typ not in BUILT_TYPES:
        raise Skip("projection type %d not built" % typ)
    fields = [str(typ + (1000 if affine else 0))] + datum + [str(unit)] + [fmt(v) for v in vals]
    if affine:
        fields += [str(unit)] + [fmt(v) for v in affine]
    return fields


def quote(name):
    return '"' + name.replace('"', '""') + '"'


def category_of(db, table, code):
    e = db.extent(table, "EPSG", code)
    if e is None:
        return "Other"
    name = e["name"].split(" - ")[0].strip()
    return name or "Other"


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/proj/proj.db"
    db = Db(path)
    datums = DatumCache(db)
    skipped = Counter()
    geographic = []
    datum_of = {}
    for r in db.q("select * from geodetic_crs where auth_name='EPSG' and deprecated=0 and type='geographic 2D' "
                  "order by name"):
        try:
            axes = db.q("select uom_code from axis where coordinate_system_auth_name=? and coordinate_system_code=?",
                        r["coordinate_system_auth_name"], str(r["coordinate_system_code"]))
            if any(int(a["uom_code"]) not in (9102, 9122) for a in axes):
                raise Skip("angles not in degrees")
            fields = ["1"] + datums.fields(str(r["datum_code"]))
            geographic.append((to_latin1(r["name"]), int(r["code"]), fields))
            datum_of[int(r["code"])] = str(r["datum_code"])
        except Skip as s:
            skipped["geographic: " + str(s).split(" ")[0] + " " + " ".join(str(s).split(" ")[1:3])] += 1
    categories = defaultdict(list)
    method_skips = Counter()
    for r in db.q("select * from projected_crs where auth_name='EPSG' and deprecated=0 order by name"):
        try:
            fields = projected_entry(db, datums, r)
            categories[to_latin1(category_of(db, "projected_crs", r["code"]))].append(
                (to_latin1(r["name"]), int(r["code"]), fields))
            g = db.q("select datum_code from geodetic_crs where auth_name=? and code=?", r["geodetic_crs_auth_name"],
                     str(r["geodetic_crs_code"]))
            datum_of[int(r["code"])] = str(g[0]["datum_code"])
        except Skip as s:
            text = str(s)
            if text.startswith("projection method"):
                method_skips[text] += 1
            skipped["projected: " + re.sub(r"\d+", "N", text)] += 1
    # Categories in order, entries by name; then, wherever several entries carry the
    # same value list, the usual one moves up to the place of the first of them: the
    # lookup of a system's name takes the first equal entry. The usual one is on WGS 84
    # itself when one is (WGS 84 before the datums whose parameters equal it), else the
    # one with the lowest code.
    ordered = [("Longitude / Latitude", [("Longitude / Latitude (%s)" % n, c, f) for n, c, f in geographic])]
    for cat in sorted(categories, key=lambda c: (c != "World", c.lower())):
        ordered.append((cat, sorted(categories[cat], key=lambda x: (x[0].lower(), x[1]))))
    flat = [(ci, entry) for ci, (cat, entries) in enumerate(ordered) for entry in entries]
    lowest = {}
    for ci, (name, code, fields) in flat:
        key = tuple(fields)
        rank = (datum_of.get(code) != "6326", code)
        if key not in lowest or rank < lowest[key][0]:
            lowest[key] = (rank, code)
    lowest = {k: v[1] for k, v in lowest.items()}
    first_at = {}
    for pos, (ci, (name, code, fields)) in enumerate(flat):
        first_at.setdefault((ci, tuple(fields)), pos)
    def place(item):
        pos, (ci, (name, code, fields)) = item
        key = tuple(fields)
        if lowest[key] == code and (ci, key) in first_at:
            return (first_at[(ci, key)], 0)
        return (pos, 1)
    placed = sorted(enumerate(flat), key=place)
    lines = []
    current = None
    for pos, (ci, (name, code, fields)) in placed:
        if ci != current:
            if lines:
                lines.append("")
            lines.append(quote("--- %s ---" % ordered[ci][0]))
            current = ci
        lines.append(", ".join([quote("%s\\p%d" % (name, code))] + fields))
    # Last, the plane systems of drawings and floor plans, one per unit: the picker's
    # NonEarth choices, whose bounds the user gives in the dialog that follows.
    lines.append("")
    lines.append(quote("--- Non-Earth ---"))
    for name, unit in NON_EARTH:
        lines.append(", ".join([quote("Non-Earth (%s)" % name), "0", str(unit)]))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
    kept = len(geographic) + sum(len(v) for v in categories.values())
    print("%s: %d systems (%d geographic, %d projected) in %d categories" %
          (os.path.relpath(OUT, ROOT), kept, len(geographic), kept - len(geographic), len(categories) + 1),
          file=sys.stderr)
    print("left out: %d systems" % sum(skipped.values()), file=sys.stderr)
    for reason, n in sorted(skipped.items(), key=lambda x: -x[1]):
        print("  %5d  %s" % (n, reason), file=sys.stderr)
    not_built = sum(n for reason, n in skipped.items() if "not built" in reason)
    print("left out because their projection types are not built: %d" % not_built, file=sys.stderr)


if __name__ == "__main__":
    main()
