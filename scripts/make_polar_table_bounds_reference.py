#!/usr/bin/env python3
"""The bounds (TableInfo codes 20 to 23) of tables in polar systems whose stored box holds a
pole, seen in longitude/latitude, with GDAL's bounds transformation as the oracle (Debian
python3-gdal): core/tests/statements/data/polar_table_bounds.csv.

  /usr/bin/python3 scripts/make_polar_table_bounds_reference.py     # from the source tree

Each case is a table in its system holding four points, given here in longitude and
latitude (WGS 84) around a pole. GDAL projects them, takes their bounding box and
transforms that box into longitude/latitude (OCTTransformBounds: densified edges, and the
poles the box holds), which is the reference. The test inserts the same points and asks
TableInfo with the session in longitude/latitude; it never needs GDAL.
"""
import os

from osgeo import osr

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "tests", "statements", "data", "polar_table_bounds.csv")

# (case, CoordSys clause, PROJ definition, points as "lon lat")
CASES = [
    ("north_stereographic", 'Earth Projection 20, 104, "m", 0, 90, 0.994, 2000000, 2000000',
     "+proj=stere +lat_0=90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +datum=WGS84",
     [(0, 60), (90, 62), (180, 64), (-90, 66)]),
    ("south_azimuthal", 'Earth Projection 4, 104, "m", 0, -90, 90',
     "+proj=laea +lat_0=-90 +lon_0=0 +datum=WGS84",
     [(20, -70), (110, -68), (-160, -66), (-70, -72)]),
]


def main():
    wgs = osr.SpatialReference()
    wgs.ImportFromEPSG(4326)
    wgs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    lines = ["# case|CoordSys|points lon lat;...|min lon|min lat|max lon|max lat"]
    for name, clause, proj, points in CASES:
        srs = osr.SpatialReference()
        srs.SetFromUserInput(proj)
        srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
        forward = osr.CoordinateTransformation(wgs, srs)
        xy = [forward.TransformPoint(lon, lat)[:2] for lon, lat in points]
        xs, ys = [p[0] for p in xy], [p[1] for p in xy]
        back = osr.CoordinateTransformation(srs, wgs)
        box = back.TransformBounds(min(xs), min(ys), max(xs), max(ys), 2000)
        text = ";".join("%r %r" % p for p in points)
        lines.append("|".join([name, clause, text] + ["%.9f" % v for v in box]))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
