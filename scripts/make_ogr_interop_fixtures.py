#!/usr/bin/env python3
"""Tables written by GDAL/OGR (Debian gdal-bin) for the interop tests, with what ogrinfo reads.

ogr2ogr writes small tables, from the fixtures and from hand-made CSV inputs (with .csvt
column types), as MapInfo .TAB, as MapInfo .MIF/.MID (stored under the interchange pair's
extensions .cvf/.cvd, which our Import reads), as ESRI shapefiles and as plain dBASE files,
into core/tests/interchange/data/ogr/. Every column type the drivers write appears: text
with accented letters in WindowsLatin1 (and in UTF-8 under the set name "Neutral", as
the driver writes without ENCODING: an interchange pair, a native table and a native
table's text object), integers, small and large integers, floats,
decimals, dates, date-times, times and logicals, with empty and NULL values; points,
multipoints, lines, polylines of several sections, regions with holes and several
polygons, a collection; lon/lat WGS 84, NAD 27, UTM, Albers and a non-earth plane.

Then ogrinfo reads each table back and the script writes its answers to
core/tests/interchange/data/ogr/NAME.csv (UTF-8): a first row with the fields as
"name:type", then one row per feature: geometry kind, node count, bounds (min x, min y,
max x, max y), area (OGR_GEOM_AREA, in the layer's units) and WKT, then every value in a
canonical form (dates yyyymmdd, date-times yyyymmddhhmmssfff, times hhmmssfff, NULL as
empty). No test runs ogr2ogr or ogrinfo. Usage: scripts/make_ogr_interop_fixtures.py
"""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.environ.get("CV_FIXTURES", os.path.join(ROOT, "..", "shared", "fixtures"))
OUT = os.path.join(ROOT, "core", "tests", "interchange", "data", "ogr")

# Hand-made inputs: (name, csvt types, rows). The last column is the geometry as WKT.
TYPES_COLUMNS = ("name,count,small,ratio,price,day,stamp,noon,flag,WKT",
                 "String(20),Integer,Integer(6),Real,Real(12.3),Date,DateTime,Time,"
                 "Integer(Boolean),WKT")
TYPES_ROWS = [
    'Zürich café,7,3,0.25,12.5,2024-02-29,2024-02-29 13:45:30,13:45:30,1,POINT (8.54 47.37)',
    '"Ærø ""Øst""",-2147483647,-32767,-1.5e-7,-9999999.999,1900-01-01,1999-12-31 23:59:59,'
    '00:00:01,0,POINT (-179.5 -89.5)',
    ',,,,,,,,,',
    'Señora,0,0,0,0,2000-01-01,2000-01-01 00:00:00,12:00:00,1,'
    '"MULTIPOINT ((1 2),(3 4),(-5.25 6.125))"',
    'à la ligne,42,12,3.14159265358979,0.001,2031-07-04,2031-07-04 06:07:08,23:59:59,0,',
]
MIF_ROWS = TYPES_ROWS + [
    'collection,5,5,5,5,2020-05-05,2020-05-05 05:05:05,05:05:05,1,'
    '"GEOMETRYCOLLECTION (POLYGON ((0 0,10 0,10 10,0 10,0 0)),'
    'LINESTRING (20 20,30 30,40 20),MULTIPOINT ((50 50),(60 60)))"',
]
LINES = ("name,WKT", "String(30),WKT", [
    'two nodes,"LINESTRING (-100 40,-99.5 40.25)"',
    'five nodes,"LINESTRING (-101 41,-100.5 41.5,-100 41,-99.5 41.5,-99 41)"',
    'three sections,"MULTILINESTRING ((-98 42,-97 43),(-96 42,-95 43,-94 42),(-93 44,-92 45,-91 44,-90 45))"',
])
REGIONS = ("name,acres,WKT", "String(30),Real(10.1),WKT", [
    'square with hole,2471.1,"POLYGON ((500000 5000000,502000 5000000,502000 5002000,'
    '500000 5002000,500000 5000000),(500500 5000500,500500 5001500,501500 5001500,'
    '501500 5000500,500500 5000500))"',
    'two polygons,123.4,"MULTIPOLYGON (((510000 5000000,511000 5000000,511000 5001000,'
    '510000 5001000,510000 5000000)),((520000 5000000,523000 5000000,523000 5003000,'
    '520000 5003000,520000 5000000),(521000 5001000,521000 5002000,522000 5002000,'
    '522000 5001000,521000 5001000)))"',
    'triangle,0,"POLYGON ((530000 5000000,531000 5000000,530500 5000866,530000 5000000))"',
])
PLANE = ("label,size,WKT", "String(10),Integer,WKT", [
    'origin,1,POINT (0 0)',
    'far,2,POINT (812.5 -377.25)',
    'room,3,"POLYGON ((10 10,60 10,60 40,10 40,10 10),(20 20,30 20,30 30,20 30,20 20))"',
    'wall,4,"LINESTRING (0 100,50 100,50 150,120 150)"',
])
# Numbers whose decimals fill their field but for one place: N(5,4), N(4,3), N(2,1).
NARROW = ("name,ratio,share,tiny,WKT", "String(10),Real(5.4),Real(4.3),Real(2.1),WKT", [
    'first,0.1234,0.5,5,"POINT (1 2)"',
    'second,-0.5,-1,0.1,"POINT (3 4)"',
    'third,,,,"POINT (5 6)"',
    'fourth,9.9,0.001,-1,',
])
SHAPE_TYPES = ("name,count,ratio,price,day,flag,big,WKT",
               "String(24),Integer,Real,Real(12.3),Date,Integer(Boolean),Integer64,WKT")
SHAPE_ROWS = [
    'Zürich café,7,0.25,12.5,2024-02-29,1,9007199254740993,"MULTIPOINT ((8.54 47.37),(8.55 47.38))"',
    'Ærø,-2147483647,-1.5e-7,-9999999.999,1900-01-01,0,-123456789012,"MULTIPOINT ((-179.5 -89.5))"',
    ',,,,,,,"MULTIPOINT ((0 0),(1 1),(2 2))"',
]


def run(args):
    r = subprocess.run(args, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(args), r.stderr))


def write_csv(folder, name, header, types, rows):
    with open(os.path.join(folder, name + ".csv"), "w", encoding="utf-8") as f:
        f.write(header + "\n" + "\n".join(rows) + "\n")
    with open(os.path.join(folder, name + ".csvt"), "w", encoding="utf-8") as f:
        f.write(types + "\n")
    return os.path.join(folder, name + ".csv")


def ogr2ogr(driver, out, src, *extra):
    run(["ogr2ogr", "-f", driver, out, src, "-oo", "KEEP_GEOM_COLUMNS=NO"] + list(extra))


def canonical(kind, value):
    if value == "(null)":
        return ""
    if kind == "Date":
        return value.replace("/", "")
    if kind == "DateTime":
        m = re.match(r"(\d+)/(\d+)/(\d+) (\d+):(\d+):(\d+)(?:\.(\d+))?", value)
        return "".join(m.group(i) for i in range(1, 7)) + (m.group(7) or "").ljust(3, "0")
    if kind == "Time":
        m = re.match(r"(\d+):(\d+):(\d+)(?:\.(\d+))?", value)
        return "".join(m.group(i) for i in range(1, 4)) + (m.group(4) or "").ljust(3, "0")
    if kind == "Integer(Boolean)":
        return "T" if value == "1" else "F"
    return value


def geometry_facts(wkt):
    if not wkt:
        return ["", "0", "", "", "", "", "0", ""]
    kind = wkt.split(" ")[0]
    numbers = [float(x) for x in re.findall(r"-?[\d.]+(?:e[-+]?\d+)?", wkt[len(kind):])]
    xs, ys = numbers[0::2], numbers[1::2]
    return [kind, str(len(xs)), repr(min(xs)), repr(min(ys)), repr(max(xs)), repr(max(ys))]


def reference(path, layer, csv_path):
    """What ogrinfo reads from the table: fields with types, then per feature the geometry
    facts and the values."""
    summary = subprocess.run(["ogrinfo", "-so", "-al", path], check=True, capture_output=True,
                             text=True, encoding="utf-8").stdout
    fields = [f for f in re.findall(r"^(\w+): (\w+(?:\(\w+\))?) \(", summary, re.M)
              if f[0] != "Geometry"]
    sql = 'SELECT OGR_GEOM_AREA AS ogr_area_, * FROM "%s"' % layer
    text = subprocess.run(["ogrinfo", "-q", "-al", "-dialect", "OGRSQL", "-sql", sql, path],
                          check=True, capture_output=True, text=True, encoding="utf-8").stdout
    features, current = [], None
    for line in text.splitlines():
        if line.startswith("OGRFeature("):
            current = {"values": {}, "wkt": "", "area": "0"}
            features.append(current)
        elif current is not None:
            m = re.match(r"^  (\w+) \(([\w()]+)\) = ?(.*)$", line)
            if m and m.group(1) == "ogr_area_":
                current["area"] = m.group(3)
            elif m:
                current["values"][m.group(1)] = m.group(3)
            elif line.startswith("  ") and not line.startswith("  Style"):
                current["wkt"] = line.strip()
    with open(csv_path, "w", newline="", encoding="utf-8") as out:
        w = csv.writer(out, lineterminator="\n")
        w.writerow(["kind", "nodes", "minx", "miny", "maxx", "maxy", "area", "wkt"] +
                   ["%s:%s" % f for f in fields])
        for feat in features:
            facts = geometry_facts(feat["wkt"])
            row = facts[:6] + [feat["area"] if feat["wkt"] else "0", feat["wkt"]]
            row += [canonical(t, feat["values"].get(n, "(null)")) for n, t in fields]
            w.writerow(row)


def main():
    if not shutil.which("ogr2ogr"):
        sys.exit("ogr2ogr not found (Debian gdal-bin)")
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    tmp = tempfile.mkdtemp(prefix="ogr-interop-")
    try:
        types_csv = write_csv(tmp, "types", *TYPES_COLUMNS, TYPES_ROWS)
        mif_csv = write_csv(tmp, "mixed", *TYPES_COLUMNS, MIF_ROWS)
        lines_csv = write_csv(tmp, "lines", *LINES)
        regions_csv = write_csv(tmp, "regions", *REGIONS)
        plane_csv = write_csv(tmp, "plane", *PLANE)
        shape_csv = write_csv(tmp, "shapetypes", *SHAPE_TYPES, SHAPE_ROWS)
        narrow_csv = write_csv(tmp, "narrow", *NARROW)
        latin1 = ["-lco", "ENCODING=CP1252"]
        plane_srs = 'LOCAL_CS["Nonearth",UNIT["Meter",1]]'
        tables = []  # (file written, layer, reference name)

        def tab(name, src, srs, *extra, encoding=latin1):
            ogr2ogr("MapInfo File", os.path.join(OUT, name + ".tab"), src, *extra,
                    *(["-a_srs", srs] if srs else []), *encoding)
            tables.append((os.path.join(OUT, name + ".tab"), name, name))

        def mif(name, src, srs, *extra, encoding=latin1):
            path = os.path.join(tmp, name + ".mif")
            ogr2ogr("MapInfo File", path, src, *extra, *(["-a_srs", srs] if srs else []), *encoding)
            reference(path, name, os.path.join(OUT, name + ".csv"))
            shutil.copy(path, os.path.join(OUT, name + ".cvf"))
            shutil.copy(path[:-4] + ".mid", os.path.join(OUT, name + ".cvd"))

        def shape(name, src, srs, *extra):
            ogr2ogr("ESRI Shapefile", os.path.join(OUT, name + ".shp"), src, *extra,
                    *(["-a_srs", srs] if srs else []), *latin1)
            tables.append((os.path.join(OUT, name + ".shp"), name, name))

        tab("types_wgs84", types_csv, "EPSG:4326")
        tab("lines_nad27", lines_csv, "EPSG:4267")
        tab("regions_utm", regions_csv, "EPSG:32633")
        tab("states_albers", os.path.join(FIXTURES, "us", "states.tab"), None,
            "-where", "fips < 10")
        tab("plane", plane_csv, plane_srs)
        # Without ENCODING the native table too holds UTF-8 texts under "Neutral"; its
        # text object's string as well (from a small interchange file of one label).
        tab("types_neutral", types_csv, "EPSG:4326", encoding=[])
        label_mif = os.path.join(tmp, "label.mif")
        with open(label_mif, "w", encoding="utf-8") as f:
            f.write('Version 300\nCharset "Neutral"\nDelimiter ","\nCoordSys Earth Projection 1, 104\n'
                    'Columns 1\n  name Char(20)\nData\n\nText\n    "Zürich Ærø"\n'
                    '    8.5 47.3 8.7 47.4\n    Font ("Arial",0,0,0)\n')
        with open(label_mif[:-4] + ".mid", "w", encoding="utf-8") as f:
            f.write('"Zürich"\n')
        tab("label_neutral", label_mif, None, encoding=[])
        mif("mixed_wgs84", mif_csv, "EPSG:4326")
        mif("regions_utm_mif", regions_csv, "EPSG:32633")
        mif("lines_nad27_mif", lines_csv, "EPSG:4267")
        # Without ENCODING the driver writes the texts as UTF-8 and names their set
        # "Neutral".
        mif("mixed_neutral", mif_csv, "EPSG:4326", encoding=[])
        shape("places_shp", os.path.join(FIXTURES, "world", "places.tab"), None,
              "-where", "code < 60", "-select", "code,name,pop")
        shape("mpoints_shp", shape_csv, "EPSG:4326")
        shape("lines_shp", lines_csv, "EPSG:4267")
        shape("regions_shp", regions_csv, "EPSG:32633")
        shape("narrow_shp", narrow_csv, "EPSG:4326")
        # A dBASE file alone: the shapefile driver writes only the .dbf for a table
        # without geometry.
        ogr2ogr("ESRI Shapefile", os.path.join(OUT, "types_dbf.dbf"), shape_csv,
                "-nlt", "NONE", *latin1)
        tables.append((os.path.join(OUT, "types_dbf.dbf"), "types_dbf", "types_dbf"))
        for path, layer, name in tables:
            reference(path, layer, os.path.join(OUT, name + ".csv"))
    finally:
        shutil.rmtree(tmp)
    print("wrote", OUT)


if __name__ == "__main__":
    main()
