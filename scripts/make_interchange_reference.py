#!/usr/bin/env python3
"""Reference tables of the interchange writer, read by an independent reader.

Exports fixture tables through the launcher of a build tree (Export ... Into x.cvf),
gives GDAL's ogrinfo a copy of each written pair under the extensions its MapInfo driver
knows, and writes what ogrinfo read (one line per feature: the geometry as WKT, then the
attribute values) into core/tests/interchange/data/exported_NAME.csv. The tests export
the same tables and compare their files, read back, with these tables; no test runs
ogrinfo. Usage: scripts/make_interchange_reference.py [BUILD-DIR] (default build/asan)."""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.environ.get("CV_FIXTURES", os.path.join(ROOT, "..", "shared", "fixtures"))
TABLES = [("world/places", "places"), ("shapes/shapes", "shapes")]


def features(path):
    out = subprocess.run(["ogrinfo", "-q", "-al", path], check=True, capture_output=True,
                         text=True, encoding="latin-1").stdout
    rows, current = [], None
    for line in out.splitlines():
        if line.startswith("OGRFeature("):
            current = {"attrs": [], "wkt": ""}
            rows.append(current)
        elif current is not None:
            m = re.match(r"^  (\w+) \((\w+)\) = (.*)$", line)
            if m:
                current["attrs"].append(m.group(3))
            elif line.startswith("  ") and not line.startswith("  Style"):
                current["wkt"] = line.strip()
    return rows


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "asan")
    launcher = os.path.join(build, "bin", "zodavozi")
    work = tempfile.mkdtemp()
    try:
        for rel, name in TABLES:
            cvf = os.path.join(work, name + ".cvf")
            text = 'Open Table "%s.tab" As t\nExport t Into "%s" Overwrite\n' % (
                os.path.join(FIXTURES, rel), cvf)
            subprocess.run([launcher], input=text, text=True, check=True)
            shutil.copy(cvf, os.path.join(work, name + ".mif"))
            shutil.copy(os.path.join(work, name + ".cvd"), os.path.join(work, name + ".mid"))
            target = os.path.join(ROOT, "core", "tests", "interchange", "data", "exported_%s.csv" % name)
            with open(target, "w", newline="", encoding="utf-8") as f:
                w = csv.writer(f)
                w.writerow(["WKT", "attributes..."])
                for feat in features(os.path.join(work, name + ".mif")):
                    w.writerow([feat["wkt"]] + feat["attrs"])
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
