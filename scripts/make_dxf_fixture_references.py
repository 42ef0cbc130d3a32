#!/usr/bin/env python3
"""GDAL-written DXF of the fixture shapefiles and what GDAL/OGR reads from them.

ogr2ogr (Debian gdal-bin, the oracle) writes shape/places (points), four of shape/states
(polygons of one and several parts, written as HATCH entities) and shape/borders (lines)
as DXF into core/tests/interchange/data/dxf/fixture_NAME.dxf, then reads each back into
fixture_NAME.gdal.txt in the format of make_dxf_references.py (its reference() writes it).
The DXF import test compares our objects with those parts node for node. No test runs GDAL.
Usage: scripts/make_dxf_fixture_references.py
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_dxf_references import DATA, FIXTURES, reference  # noqa: E402

SOURCES = (
    ("places", "places.shp", []),
    ("states", "states.shp", ["-where", "name IN ('Utah', 'Hawaii', 'Rhode Island', 'Delaware')"]),
    ("borders", "borders.shp", ["-limit", "40"]),
)


def main():
    for name, shp, extra in SOURCES:
        out = os.path.join(DATA, "fixture_%s.dxf" % name)
        if os.path.exists(out):
            os.remove(out)
        subprocess.run(["ogr2ogr", "-f", "DXF", out, os.path.join(FIXTURES, "shape", shp)] + extra, check=True)
        reference(out, "fixture_" + name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
