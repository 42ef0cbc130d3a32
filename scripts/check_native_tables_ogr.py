#!/usr/bin/env python3
"""Our native tables and interchange pairs as an outside reader sees them (Debian gdal-bin).

The launcher writes native tables (every object kind, the column types, pen, brush, symbol
and font styles, lon/lat, UTM, Albers and non-earth systems, copies of shapefiles made with
Commit Table As) and exports one of them as an interchange pair; ogrinfo/ogr2ogr then read
them and each answer is compared with what was written. Not part of the suite: run it by
hand after changing the writers of native tables or of interchange pairs.

Known limits of GDAL 3.6 that the check expects rather than reports:
- a LargeInt column: neither the .TAB nor the interchange header opens at all;
- points with Z in a map file that keeps Z (record codes 58 and 59): the rows come back
  with their values and without a geometry ("Unsupported object type 58");
- a collection's feature style is the default symbol whatever its parts carry;
- a rotated text of an interchange pair: its height is taken from the rotated bounds.
Usage: scripts/check_native_tables_ogr.py LAUNCHER
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.environ.get("CV_FIXTURES", os.path.join(ROOT, "..", "shared", "fixtures"))

STATEMENTS = r'''
Create Table T1 (c Char(12), i Integer, s SmallInt, f Float, d Decimal(10,3), dt Date, tm Time, dtt DateTime, b Logical) File "@/t1.tab"
Create Map For T1 CoordSys Earth Projection 1, 104
Dim o As Object
Create Point Into Variable o (10.5, 45.25) Symbol (35, 16711680, 14)
Insert Into T1 (c, i, s, f, d, dt, tm, dtt, b, Obj) Values ("point", 7, -3, 0.25, 12.345, "20240229", "13:45:30", "02/29/2024 13:45:30", "T", o)
Create Line Into Variable o (1, 2) (3, 4) Pen (2, 2, 255)
Insert Into T1 (c, Obj) Values ("line", o)
Create Pline Into Variable o Multiple 2 3 (0,0) (1,1) (2,0) 2 (5,5) (6,6) Pen (3, 5, 65280)
Insert Into T1 (c, Obj) Values ("pline2", o)
Create Region Into Variable o 2 4 (0,0) (10,0) (10,10) (0,10) 4 (2,2) (4,2) (4,4) (2,4) Pen (1,2,0) Brush (2, 16711680, 255)
Insert Into T1 (c, Obj) Values ("hole", o)
Create Region Into Variable o 2 4 (20,0) (30,0) (30,10) (20,10) 3 (40,0) (50,0) (45,5) Brush (5, 255, 16777215)
Insert Into T1 (c, Obj) Values ("twopoly", o)
Create Rect Into Variable o (0,0) (10,5) Pen (1,2,0) Brush (2, 65280)
Insert Into T1 (c, Obj) Values ("rect", o)
Create Text Into Variable o "Hello" (1,1) (5,2) Font ("Arial", 1, 12, 255)
Insert Into T1 (c, Obj) Values ("text", o)
Create MultiPoint Into Variable o 3 (1,1) (2,2) (3,3) Symbol (34, 255, 10)
Insert Into T1 (c, Obj) Values ("multipoint", o)
Create Point Into Variable o (1, 1) Symbol (65, 255, 18, "Wingdings", 1, 30)
Insert Into T1 (c, Obj) Values ("ttf", o)
Create Point Into Variable o (2, 2) Symbol ("PIN1-32.BMP", 16711680, 24, 1)
Insert Into T1 (c, Obj) Values ("bmp", o)
Create Collection Into Variable o 3 Region 1 4 (60,0) (70,0) (70,10) (60,10) Brush (2, 255) Pline 3 (80,0) (85,5) (90,0) Pen (2,2,255) MultiPoint 2 (95,5) (96,6) Symbol (33, 65280, 9)
Insert Into T1 (c, Obj) Values ("collection", o)
Commit Table T1
Export T1 Into "@/t1.cvf" Type "CVF"
Create Table U (n Char(8)) File "@/u.tab"
Create Map For U CoordSys Earth Projection 8, 104, "m", -93, 0, 0.9996, 500000, 0
Set CoordSys Table U
Insert Into U (n, Obj) Values ("p", CreatePoint(500100, 5000200))
Commit Table U
Create Table A (n Char(8)) File "@/a.tab"
Create Map For A CoordSys Earth Projection 9, 62, "m", -96, 23, 29.5, 45.5, 0, 0
Set CoordSys Table A
Insert Into A (n, Obj) Values ("p", CreatePoint(100000, 200000))
Commit Table A
Create Table NE (n Char(8)) File "@/ne.tab"
Create Map For NE CoordSys NonEarth Units "m" Bounds (-1000, -500) (3000, 2500)
Set CoordSys Table NE
Insert Into NE (n, Obj) Values ("p", CreatePoint(812.5, -377.25))
Commit Table NE
Create Table DL (n Char(8)) File "@/dl.tab"
Create Map For DL CoordSys Earth Projection 1, 104
Set CoordSys Table DL
Create Pline Into Variable o 3 (170, 0) (180, 20) (-170, 40)
Insert Into DL (n, Obj) Values ("over180", o)
Create Pline Into Variable o 2 (170, -20) (-170, -40)
Insert Into DL (n, Obj) Values ("across0", o)
Commit Table DL
Register Table "%/shape/borders.shp" Type SHAPEFILE CoordSys Auto Into "@/bor.tab"
Open Table "@/bor.tab" As BO
Commit Table BO As "@/boc.tab"
Register Table "%/shape/places.shp" Type SHAPEFILE CoordSys Auto Into "@/plr.tab"
Open Table "@/plr.tab" As PL
Commit Table PL As "@/plc.tab"
Register Table "@/pz.shp" Type SHAPEFILE CoordSys Auto Into "@/pzr.tab"
Open Table "@/pzr.tab" As PZ
Commit Table PZ As "@/pzc.tab"
Close All
'''

# (row name, style text GDAL gives, WKT start) for t1, the same from the .TAB and the pair.
T1 = [
    ("point", 'SYMBOL(a:0,c:#ff0000,s:14pt,id:"mapinfo-sym-35,ogr-sym-9")', "POINT (10.5 45.25)"),
    ("line", 'PEN(w:2px,c:#0000ff,id:"mapinfo-pen-2,ogr-pen-0",cap:r,j:r)', "LINESTRING (1 2,3 4)"),
    ("pline2", 'PEN(w:3px,c:#00ff00,id:"mapinfo-pen-5,ogr-pen-3",p:"3 1px",cap:r,j:r)',
     "MULTILINESTRING ((0 0,1 1,2 0),(5 5,6 6))"),
    ("hole", 'BRUSH(fc:#ff0000,bc:#0000ff,id:"mapinfo-brush-2,ogr-brush-0");'
     'PEN(w:1px,c:#000000,id:"mapinfo-pen-2,ogr-pen-0",cap:r,j:r)',
     "POLYGON ((0 0,10 0,10 10,0 10,0 0),(2 2,4 2,4 4,2 4,2 2))"),
    ("twopoly", 'BRUSH(fc:#0000ff,bc:#ffffff,id:"mapinfo-brush-5,ogr-brush-5");'
     'PEN(w:1px,c:#000000,id:"mapinfo-pen-2,ogr-pen-0",cap:r,j:r)',
     "MULTIPOLYGON (((20 0,30 0,30 10,20 10,20 0)),((40 0,50 0,45 5,40 0)))"),
    ("rect", 'BRUSH(fc:#00ff00,id:"mapinfo-brush-2,ogr-brush-0");'
     'PEN(w:1px,c:#000000,id:"mapinfo-pen-2,ogr-pen-0",cap:r,j:r)', "POLYGON ((0 0,10 0,10 5,0 5,0 0))"),
    ("text", 'LABEL(t:"Hello",a:0.000000,s:0.690000g,c:#0000ff,bo:1,p:1,f:"Arial")', "POINT (1 1)"),
    ("multipoint", 'SYMBOL(a:0,c:#0000ff,s:10pt,id:"mapinfo-sym-34,ogr-sym-3")',
     "MULTIPOINT ((1 1),(2 2),(3 3))"),
    ("ttf", 'SYMBOL(a:30,c:#0000ff,s:18pt,id:"font-sym-65,ogr-sym-9",f:"Wingdings")', "POINT (1 1)"),
    ("bmp", 'SYMBOL(a:0,s:24pt,id:"mapinfo-custom-sym-1-PIN1-32.BMP,bmp-PIN1-32.BMP,ogr-sym-9")',
     "POINT (2 2)"),
    ("collection", 'SYMBOL(a:0,c:#000000,s:12pt,id:"mapinfo-sym-35,ogr-sym-9")',
     "GEOMETRYCOLLECTION (POLYGON ((60 0,70 0,70 10,60 10,60 0)),LINESTRING (80 0,85 5,90 0),"
     "MULTIPOINT ((95 5),(96 6)))"),
]
FIRST_ROW = {"i": 7, "s": -3, "f": 0.25, "d": 12.345, "dt": "2024/02/29", "tm": "13:45:30",
             "dtt": "2024/02/29 13:45:30", "b": "T"}


def features(path):
    """ogrinfo's features of a file: a list of (values, style, wkt)."""
    out = subprocess.run(["ogrinfo", "-al", "-q", path], capture_output=True, text=True).stdout
    rows, cur = [], None
    for line in out.splitlines():
        if line.startswith("OGRFeature("):
            cur = [{}, "", ""]
            rows.append(cur)
        elif cur is not None and line.startswith("  Style = "):
            cur[1] = line[len("  Style = "):]
        elif cur is not None and line.startswith("  ") and " (" in line and ") = " in line:
            name, rest = line.strip().split(" (", 1)
            cur[0][name] = rest.split(") = ", 1)[1]
        elif cur is not None and line.strip() and not line.startswith("   "):
            cur[2] = line.strip()
    return rows


def geojson(path):
    out = subprocess.run(["ogr2ogr", "-f", "GeoJSON", "/vsistdout/", path], capture_output=True, text=True)
    return json.loads(out.stdout)["features"]


def flat(c):
    if isinstance(c[0], (int, float)):
        return [tuple(c[:2])]
    return [p for x in c for p in flat(x)]


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    launcher = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="cv-ogr-check.")
    faults = []
    try:
        if not os.path.isdir(os.path.join(FIXTURES, "shape")):
            print("no fixtures at", FIXTURES, "(set CV_FIXTURES)")
            return 2
        # Points with Z, as a shapefile another program wrote.
        with open(os.path.join(work, "pz.csv"), "w") as f:
            f.write("name,WKT\nhill,POINT Z (7.5 46.25 1234.5)\nlake,POINT Z (8 47 372)\n")
        subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", os.path.join(work, "pz.shp"),
                        os.path.join(work, "pz.csv"), "-oo", "GEOM_POSSIBLE_NAMES=WKT",
                        "-oo", "KEEP_GEOM_COLUMNS=NO", "-a_srs", "EPSG:4326", "-nlt", "POINTZ"],
                       check=True, capture_output=True)
        text = STATEMENTS.replace("@", work).replace("%", FIXTURES)
        run = subprocess.run([launcher], input=text, capture_output=True, text=True, timeout=300)
        if "Error" in run.stdout + run.stderr:
            faults.append("launcher: " + (run.stdout + run.stderr).strip()[:400])
        shutil.copy(os.path.join(work, "t1.cvf"), os.path.join(work, "t1.mif"))
        shutil.copy(os.path.join(work, "t1.cvd"), os.path.join(work, "t1.mid"))
        for name in ("t1.tab", "t1.mif"):
            got = features(os.path.join(work, name))
            if len(got) != len(T1):
                faults.append(f"{name}: {len(got)} rows, {len(T1)} written")
            for (row, style, wkt), (values, gstyle, gwkt) in zip(T1, got):
                if values.get("c") != row:
                    faults.append(f"{name} {row}: row read as {values.get('c')}")
                if gstyle != style:
                    faults.append(f"{name} {row}: style {gstyle}, expected {style}")
                if not gwkt.startswith(wkt):
                    faults.append(f"{name} {row}: geometry {gwkt[:80]}")
            for k, v in FIRST_ROW.items():
                if got and got[0][0].get(k) != str(v):
                    faults.append(f"{name}: column {k} read {got[0][0].get(k)}, wrote {v}")
        srs = {"u.tab": ['"Transverse Mercator"', '"Longitude of natural origin",-93', '"False easting",500000',
                         "World Geodetic System 1984"],
               "a.tab": ['"Albers Equal Area"', '"Latitude of 1st standard parallel",29.5',
                         '"Latitude of 2nd standard parallel",45.5', "North American Datum 1927"],
               "ne.tab": ['ENGCRS["Nonearth"', 'LENGTHUNIT["Meter",1]']}
        points = {"u.tab": (500100, 5000200), "a.tab": (100000, 200000), "ne.tab": (812.5, -377.25)}
        for name, words in srs.items():
            info = subprocess.run(["ogrinfo", "-al", os.path.join(work, name)], capture_output=True,
                                  text=True).stdout
            for w in words:
                if w not in info:
                    faults.append(f"{name}: the coordinate system lacks {w}")
            f = geojson(os.path.join(work, name))
            x, y = f[0]["geometry"]["coordinates"]
            # The non-earth grid of these bounds has steps of 1/666667 on y.
            if abs(x - points[name][0]) > 2e-6 or abs(y - points[name][1]) > 2e-6:
                faults.append(f"{name}: point read at {x} {y}")
        for shp, tab in (("borders", "boc.tab"), ("places", "plc.tab")):
            a = geojson(os.path.join(FIXTURES, "shape", shp + ".shp"))
            b = geojson(os.path.join(work, tab))
            if len(a) != len(b):
                faults.append(f"{tab}: {len(b)} rows of {len(a)}")
            for i, (fa, fb) in enumerate(zip(a, b)):
                pb = {k.lower(): v for k, v in fb["properties"].items()}
                for k, v in fa["properties"].items():
                    w = pb.get(k.lower())
                    if v != w and not (isinstance(v, (int, float)) and isinstance(w, (int, float))
                                       and abs(v - w) <= 1e-6 * max(1.0, abs(v))):
                        faults.append(f"{tab} row {i + 1}: {k} {w!r}, source {v!r}")
                ga, gb = flat(fa["geometry"]["coordinates"]), flat(fb["geometry"]["coordinates"])
                if len(ga) != len(gb) or any(abs(p[0] - q[0]) > 1e-6 or abs(p[1] - q[1]) > 1e-6
                                             for p, q in zip(ga, gb)):
                    faults.append(f"{tab} row {i + 1}: geometry differs from the source")
        # Lines that pass 180 degrees or go from 170 to -170 are stored and read as written:
        # the long way round, the extent spanning what they pass (the map draws them so).
        got = features(os.path.join(work, "dl.tab"))
        want = [("over180", "LINESTRING (170 0,180 20,-170 40)"), ("across0", "LINESTRING (170 -20,-170 -40)")]
        if [(r[0].get("n"), r[2]) for r in got] != want:
            faults.append(f"dl.tab: rows {[(r[0].get('n'), r[2]) for r in got]}")
        info = subprocess.run(["ogrinfo", "-al", "-so", os.path.join(work, "dl.tab")], capture_output=True,
                              text=True).stdout
        if "Extent: (-170.000000, -40.000000) - (180.000000, 40.000000)" not in info:
            faults.append("dl.tab: extent " + "".join(l for l in info.splitlines() if l.startswith("Extent")))
        # Rows of Z points keep their values; GDAL gives them no geometry (its limit).
        got = features(os.path.join(work, "pzc.tab"))
        if [r[0].get("Name") for r in got] != ["hill", "lake"]:
            faults.append(f"pzc.tab: rows {[r[0] for r in got]}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in faults[:40]:
        print(f)
    print("faults:", len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
