#!/usr/bin/env python3
"""What GDAL/OGR (Debian gdal-bin, ogr2ogr as the oracle) reads from DXF files, for the DXF tests.

Inputs: the fixture dxf/borders.dxf (written by another program), the hand-made drawing
core/tests/interchange/data/dxf/entities.dxf, and gdal_written.dxf, which this script writes
with ogr2ogr from a small CSV of WKT geometries (GDAL's own DXF writer, its own header and
tables). For each input ogr2ogr writes CSV with the geometry as WKT; the script flattens every
feature into its parts (a point, a line string, a polygon ring) and writes
core/tests/interchange/data/dxf/NAME.gdal.txt, one line per part:

  feature|layer|kind|text|x y;x y;...

kind is P (point), L (line string) or R (polygon ring). No test runs GDAL.

With a build tree (default build/asan) the script also exports the fixture tables
shapes/shapes and world/countries with our own Export statement (and shapes in the
release 13 layout too) (the launcher reading the
statements from standard input) and records GDAL's reading of those files as
export_NAME.gdal.txt: the export tests write the same files again and compare what they
hold with what GDAL read.
Usage: scripts/make_dxf_references.py [BUILD-DIR]
"""
import csv
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.environ.get("CV_FIXTURES", os.path.join(ROOT, "..", "shared", "fixtures"))
DATA = os.path.join(ROOT, "core", "tests", "interchange", "data", "dxf")

GDAL_INPUT = """WKT,Name
"POINT (12.5 -3.25)",a point
"LINESTRING (0 0,10 0,10 10)",a line
"LINESTRING (5123456.789 4567890.125,5123500.5 4567999.75)",utm
"MULTILINESTRING ((20 20,30 20),(20 25,30 25,30 35))",two parts
"POLYGON ((40 40,60 40,60 60,40 60,40 40),(45 45,50 45,50 50,45 50,45 45))",a hatch with a hole
"""


def parts_of(wkt):
    """(kind, points) for every innermost coordinate list of the WKT."""
    kind = wkt.split("(", 1)[0].strip().upper()
    out = []
    for group in re.findall(r"\(([^()]*)\)", wkt):
        pts = []
        for pair in group.split(","):
            nums = pair.split()
            if len(nums) >= 2:
                pts.append((float(nums[0]), float(nums[1])))
        if not pts:
            continue
        if "POINT" in kind and len(pts) == 1:
            k = "P"
        elif "POLYGON" in kind:
            k = "R"
        elif "COLLECTION" in kind:
            k = "L" if len(pts) > 1 else "P"
        else:
            k = "L"
        out.append((k, pts))
    return out


def reference(dxf, name):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.csv")
        subprocess.run(["ogr2ogr", "-f", "CSV", out, dxf, "-lco", "GEOMETRY=AS_WKT"], check=True)
        with open(out, newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
    lines = []
    for i, row in enumerate(rows):
        for kind, pts in parts_of(row.get("WKT", "")):
            text = (row.get("Text") or "").replace("|", "/").replace("\n", " ")
            coords = ";".join("%.15g %.15g" % p for p in pts)
            lines.append("%d|%s|%s|%s|%s" % (i, row.get("Layer", ""), kind, text, coords))
    with open(os.path.join(DATA, name + ".gdal.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print(name, len(rows), "features", len(lines), "parts")


def main():
    os.makedirs(DATA, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "input.csv")
        with open(src, "w") as f:
            f.write(GDAL_INPUT)
        written = os.path.join(DATA, "gdal_written.dxf")
        if os.path.exists(written):
            os.remove(written)
        subprocess.run(["ogr2ogr", "-f", "DXF", written, src, "-oo", "GEOM_POSSIBLE_NAMES=WKT",
                        "-oo", "KEEP_GEOM_COLUMNS=NO"], check=True)
    reference(os.path.join(FIXTURES, "dxf", "borders.dxf"), "borders")
    reference(os.path.join(DATA, "entities.dxf"), "entities")
    reference(os.path.join(DATA, "gdal_written.dxf"), "gdal_written")
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "asan")
    launcher = os.path.join(build, "bin", "zodavozi")
    if not os.path.exists(launcher):
        print("no launcher in", build, "- the export references are left as they are")
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        for table, version in (("shapes/shapes", 12), ("world/countries", 12), ("shapes/shapes", 13)):
            name = os.path.basename(table) + ("13" if version == 13 else "")
            out = os.path.join(tmp, name + ".dxf")
            text = 'Open Table "%s.tab" As t\nExport t Into "%s" Type "DXF" Version %d\nClose All\n' % (
                os.path.join(FIXTURES, table), out, version)
            subprocess.run([launcher], input=text.encode(), check=True, cwd=tmp)
            reference(out, "export_" + name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
