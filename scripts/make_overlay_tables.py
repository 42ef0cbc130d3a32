#!/usr/bin/python3
"""Two tables of regions for the overlay of coarse land with detailed zones beside it, as
coarse country borders are laid over detailed maritime zones: the land is the shared
fixtures' 177 world countries (expected/countries.csv, as the independent library read
them), the zones one a country, each the band from a little inside its coast to a wide
buffer outside it, its rings densified to a node every STEP metres and each node moved by
up to a tenth of that (a detailed coastline: no three nodes in a line). The bands overlap
the land of their own country and of its neighbours, a few pairs a zone.

Both are in plain metres (a NonEarth system: longitude and latitude scaled by 111,320 and
110,574 metres a degree), so that an area is the plane's, as shapely computes it. They
are written as MapInfo tables by OGR, and then read back through OGR for the reference,
so that the coordinates it is made from are those the tables hold.

    scripts/make_overlay_tables.py OUT_FOLDER [STEP_METRES [COUNTRIES]]

STEP_METRES (default 500) sets how detailed the zones are (the bench's tables, 500: about
4.1 million nodes, 1,015 pairs); COUNTRIES, when given, keeps only the countries whose
names start with one of its comma-separated prefixes. Writes OUT_FOLDER/land.tab and
OUT_FOLDER/zones.tab, and OUT_FOLDER/overlay_reference.csv: the pairs of a land and a zone
that intersect (shapely's STRtree, then `intersects`), one a line (land row, zone row and
the area of their intersection in square metres, %.17g), then a line "total" with the
number of pairs and the sum of the areas, summed in the pairs' order.
The queries tests' tables (10 countries, 50 pairs) are made by
    scripts/make_overlay_tables.py core/tests/queries/data/overlay 5000 \
        France,Spain,Portugal,Italy,Switzerland,Germany,Belgium,Netherlands,Luxembourg,Austria
Needs python3-shapely and python3-gdal (apt-get install python3-shapely python3-gdal).
"""
import csv
import os
import random
import sys

from osgeo import ogr
from shapely import wkt
from shapely.geometry import MultiPolygon, Polygon
from shapely.strtree import STRtree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.environ.get("CV_FIXTURES", os.path.join(os.path.dirname(ROOT), "shared", "fixtures"))
SX, SY = 111320.0, 110574.0
BOUNDS = "-21000000,-10000000,21000000,10000000"
INSIDE, OUTSIDE = 20000.0, 150000.0


def scaled(geom):
    def ring(coords):
        return [(x * SX, y * SY) for x, y in coords]

    polys = geom.geoms if isinstance(geom, MultiPolygon) else [geom]
    return MultiPolygon([Polygon(ring(p.exterior.coords), [ring(i.coords) for i in p.interiors]) for p in polys])


def detailed_ring(coords, step, rnd):
    out = []
    for (x0, y0), (x1, y1) in zip(coords[:-1], coords[1:]):
        length = ((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5
        n = max(1, int(length // step))
        for k in range(n):
            t = k / n
            out.append((x0 + (x1 - x0) * t + rnd.uniform(-0.1, 0.1) * step,
                        y0 + (y1 - y0) * t + rnd.uniform(-0.1, 0.1) * step))
    out.append(out[0])
    return out


def detailed(geom, step, rnd):
    polys = geom.geoms if isinstance(geom, MultiPolygon) else [geom]
    parts = []
    for p in polys:
        if p.is_empty or p.area <= 0:
            continue
        q = Polygon(detailed_ring(list(p.exterior.coords), step, rnd),
                    [detailed_ring(list(i.coords), step, rnd) for i in p.interiors])
        if not q.is_valid:
            q = p  # the band as buffered, where moving its nodes made it cross itself
        parts.append(q)
    return MultiPolygon(parts)


def write_table(path, geoms):
    driver = ogr.GetDriverByName("MapInfo File")
    if os.path.exists(path):
        driver.DeleteDataSource(path)
    ds = driver.CreateDataSource(path)
    layer = ds.CreateLayer(os.path.splitext(os.path.basename(path))[0], None, ogr.wkbUnknown,
                           ["BOUNDS=" + BOUNDS])
    layer.CreateField(ogr.FieldDefn("id", ogr.OFTInteger))
    for i, g in enumerate(geoms, 1):
        f = ogr.Feature(layer.GetLayerDefn())
        f.SetField("id", i)
        f.SetGeometry(ogr.CreateGeometryFromWkb(g.wkb))
        layer.CreateFeature(f)
    ds = None


def read_table(path):
    ds = ogr.Open(path)
    layer = ds.GetLayer(0)
    return [wkt.loads(f.GetGeometryRef().ExportToWkt()) for f in layer]


def main():
    out = sys.argv[1]
    step = float(sys.argv[2]) if len(sys.argv) > 2 else 500.0
    prefixes = sys.argv[3].split(",") if len(sys.argv) > 3 else None
    os.makedirs(out, exist_ok=True)
    csv.field_size_limit(1 << 30)
    with open(os.path.join(FIXTURES, "expected", "countries.csv"), newline="", encoding="utf-8") as f:
        rows = [r for r in csv.DictReader(f) if not prefixes or any(r["name"].startswith(p) for p in prefixes)]
    rnd = random.Random(20261231)
    land = [scaled(wkt.loads(r["WKT"])).buffer(0) for r in rows]
    zones = [detailed(g.buffer(OUTSIDE, 8).difference(g.buffer(-INSIDE, 8)), step, rnd) for g in land]
    write_table(os.path.join(out, "land.tab"), land)
    write_table(os.path.join(out, "zones.tab"), zones)
    land = read_table(os.path.join(out, "land.tab"))
    zones = read_table(os.path.join(out, "zones.tab"))
    tree = STRtree(zones)
    row_of = {id(g): i for i, g in enumerate(zones, 1)}
    pairs, total = 0, 0.0
    with open(os.path.join(out, "overlay_reference.csv"), "w") as ref:
        for i, a in enumerate(land, 1):
            for b in sorted(tree.query(a), key=lambda g: row_of[id(g)]):
                if a.intersects(b):
                    area = a.intersection(b).area
                    pairs += 1
                    total += area
                    ref.write("%d,%d,%.17g\n" % (i, row_of[id(b)], area))
        ref.write("total,%d,%.17g\n" % (pairs, total))
    nodes = sum(len(p.exterior.coords) + sum(len(r.coords) for r in p.interiors)
                for z in zones for p in (z.geoms if hasattr(z, "geoms") else [z]))
    print("%d land, %d zones of %d nodes, %d pairs, %.17g square metres" % (len(land), len(zones), nodes, pairs, total))


if __name__ == "__main__":
    main()
