#!/usr/bin/env python3
"""What GDAL's ogrinfo reads from tables our writers made.

Runs core/tests/interchange/data/ogr_written/statements.txt through the launcher of a
build tree (FOLDER replaced by a temporary folder): Create Table, Insert and Commit of
native tables in lon/lat, UTM and a non-earth plane, Commit Table As into another system,
Export to an interchange pair (also of a table with unsaved edits) and to dBASE. ogrinfo then reads every file written (the
interchange pair under the .mif/.mid names its MapInfo driver knows) and its answers go to
core/tests/interchange/data/ogr_written/NAME.csv in the form of
scripts/make_ogr_interop_fixtures.py. The test runs the same statements and compares what
it wrote with these answers; no test runs ogrinfo.

texts.txt makes turned texts in a lon/lat and a UTM table and exports both; ogrinfo's
reading of each text (its angle and the corner it starts from, the geometry it gives)
goes to texts*.csv. GDAL 3.6 takes the height of a turned text of an interchange pair
from its turned bounds, so for those the corner is left out and the angle alone kept.
Usage: scripts/make_ogr_written_reference.py [BUILD-DIR] (default build/asan)
"""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_ogr_interop_fixtures import ROOT, reference  # noqa: E402

DATA = os.path.join(ROOT, "core", "tests", "interchange", "data", "ogr_written")
TABLES = ["written", "utm", "utm_lonlat", "plane", "sections", "sections_copy"]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "asan")
    work = tempfile.mkdtemp(prefix="ogr-written-")
    try:
        with open(os.path.join(DATA, "statements.txt"), encoding="ascii") as f:
            text = f.read().replace("FOLDER/", work + "/")
        subprocess.run([os.path.join(build, "bin", "zodavozi")], input=text.encode("ascii"),
                       check=True, stdout=subprocess.DEVNULL)
        for name in TABLES:
            reference(os.path.join(work, name + ".tab"), name, os.path.join(DATA, name + ".csv"))
        shutil.copy(os.path.join(work, "written_export.cvf"), os.path.join(work, "wx.mif"))
        shutil.copy(os.path.join(work, "written_export.cvd"), os.path.join(work, "wx.mid"))
        reference(os.path.join(work, "wx.mif"), "wx", os.path.join(DATA, "written_export.csv"))
        shutil.copy(os.path.join(work, "sections_export.cvf"), os.path.join(work, "sx.mif"))
        shutil.copy(os.path.join(work, "sections_export.cvd"), os.path.join(work, "sx.mid"))
        reference(os.path.join(work, "sx.mif"), "sx", os.path.join(DATA, "sections_export.csv"))
        reference(os.path.join(work, "written_export.dbf"), "written_export",
                  os.path.join(DATA, "written_export_dbf.csv"))
        with open(os.path.join(DATA, "texts.txt"), encoding="ascii") as f:
            text = f.read().replace("FOLDER/", work + "/")
        subprocess.run([os.path.join(build, "bin", "zodavozi")], input=text.encode("ascii"),
                       check=True, stdout=subprocess.DEVNULL)
        for name in ["texts", "texts_utm"]:
            text_reference(os.path.join(work, name + ".tab"), os.path.join(DATA, name + ".csv"), True)
            mif = os.path.join(work, name + "_x.mif")
            shutil.copy(os.path.join(work, name + "_export.cvf"), mif)
            shutil.copy(os.path.join(work, name + "_export.cvd"), mif[:-4] + ".mid")
            text_reference(mif, os.path.join(DATA, name + "_export.csv"), False)
    finally:
        shutil.rmtree(work)
    print("wrote", DATA)


def text_reference(path, csv_path, corners):
    """Each text feature's name, angle and starting corner as ogrinfo reads them."""
    out = subprocess.run(["ogrinfo", "-q", "-al", path], check=True, capture_output=True,
                         text=True, encoding="utf-8").stdout
    rows, row = [], None
    for line in out.splitlines():
        if line.startswith("OGRFeature("):
            row = {}
            rows.append(row)
        elif row is not None:
            m = re.match(r"^  name \(String\) = (.*)$", line)
            if m:
                row["name"] = m.group(1)
            m = re.match(r"^  Style = LABEL\(.*a:([-0-9.]+)", line)
            if m:
                row["angle"] = "%g" % float(m.group(1))
            m = re.match(r"^  POINT \(([-0-9.e]+) ([-0-9.e]+)\)", line)
            if m:
                row["x"], row["y"] = m.group(1), m.group(2)
    with open(csv_path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["name", "angle", "x", "y"])
        for r in rows:
            keep = corners or float(r["angle"]) % 360 == 0
            w.writerow([r["name"], r["angle"], r["x"] if keep else "", r["y"] if keep else ""])


if __name__ == "__main__":
    main()
