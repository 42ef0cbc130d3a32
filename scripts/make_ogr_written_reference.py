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
Usage: scripts/make_ogr_written_reference.py [BUILD-DIR] (default build/asan)
"""
import os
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
    finally:
        shutil.rmtree(work)
    print("wrote", DATA)


if __name__ == "__main__":
    main()
