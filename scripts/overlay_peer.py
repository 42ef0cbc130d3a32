#!/usr/bin/python3
"""The peer of the overlay bench: shapely doing the work of

    Select Count(*), Sum(Area(Overlap(land.obj, zones.obj), "sq m")) From land, zones
      Where land.obj Intersects zones.obj

over the tables scripts/make_overlay_tables.py makes: both read through OGR, the zones
put in an STRtree, each land's candidates tested with `intersects` and the area of each
intersection summed. Prints the number of pairs and the sum, as the launcher's run does.

    scripts/overlay_peer.py FOLDER
Needs python3-shapely and python3-gdal.
"""
import os
import sys
import warnings

from osgeo import ogr
from shapely import wkb
from shapely.strtree import STRtree


def read_table(path):
    ds = ogr.Open(path)  # held while its layer is read
    return [wkb.loads(bytes(f.GetGeometryRef().ExportToWkb())) for f in ds.GetLayer(0)]


def main():
    folder = sys.argv[1]
    land = read_table(os.path.join(folder, "land.tab"))
    zones = read_table(os.path.join(folder, "zones.tab"))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        tree = STRtree(zones)
    pairs, total = 0, 0.0
    for a in land:
        for b in tree.query(a):
            if a.intersects(b):
                pairs += 1
                total += a.intersection(b).area
    print(pairs, "%.17g" % total)


if __name__ == "__main__":
    main()
