#!/usr/bin/env python3
"""Seeds of the shapefile and interchange fuzz targets (fuzz/corpus/shapefile/seed-*,
fuzz/corpus/interchange/seed-*; two interchange pairs made here, of narrow Decimal
columns and of style names holding a parenthesis). A shapefile seed is a
4-byte little-endian length n, the n bytes of a .shp, then its .shx. Made from the
fixture shapefiles and from a few small hand-made files of the types no fixture holds
(PointZ with and without its optional M, PolygonM with and without M, MultiPointZ). Usage: make_shapefile_seeds.py
FIXTURES CORPUS"""
import os
import struct
import sys


def pack(shp, shx):
    return struct.pack("<I", len(shp)) + shp + shx


def header(shape_type, words):
    return (struct.pack(">7i", 9994, 0, 0, 0, 0, 0, words) + struct.pack("<2i", 1000, shape_type)
            + struct.pack("<8d", *([0.0] * 8)))


def made(shape_type, records):
    body, index, offset = b"", b"", 50
    for i, content in enumerate(records):
        words = len(content) // 2
        index += struct.pack(">2i", offset, words)
        body += struct.pack(">2i", i + 1, words) + content
        offset += 4 + words
    return pack(header(shape_type, offset) + body, header(shape_type, 50 + len(index) // 2) + index)


def poly(shape_type, starts, points, z=None, m=None):
    out = struct.pack("<i4d2i", shape_type, 0, 0, 1, 1, len(starts), len(points))
    out += struct.pack("<%di" % len(starts), *starts)
    for x, y in points:
        out += struct.pack("<2d", x, y)
    if z is not None:
        out += struct.pack("<2d", min(z), max(z)) + struct.pack("<%dd" % len(z), *z)
    if m is not None:
        out += struct.pack("<2d", min(m), max(m)) + struct.pack("<%dd" % len(m), *m)
    return out


def interchange_seeds(fixtures, corpus):
    """Seeds of the interchange target: length, .cvf, .cvd of the small fixture pairs."""
    corpus = os.path.join(corpus, "interchange")
    os.makedirs(corpus, exist_ok=True)
    for rel in ("shapes/shapes", "interchange/places"):
        with open(os.path.join(fixtures, rel + ".cvf"), "rb") as f:
            cvf = f.read()
        with open(os.path.join(fixtures, rel + ".cvd"), "rb") as f:
            cvd = f.read()
        with open(os.path.join(corpus, "seed-" + os.path.basename(rel)), "wb") as f:
            f.write(pack(cvf, cvd))
    # Decimal columns whose decimals take their width but for one place, or all of it.
    cvf = (b'Version 300\nCharset "WindowsLatin1"\nDelimiter ","\nCoordSys Earth Projection 1, 104\n'
           b'Columns 3\n  r Decimal(5,4)\n  s Decimal(3,3)\n  u Decimal(6,4)\nData\n\nPoint 1 2\nNone\n')
    cvd = b'0.1234,.125,-0.125\n-.123,-0.5,1.5\n'
    with open(os.path.join(corpus, "seed-narrow-decimals"), "wb") as f:
        f.write(pack(cvf, cvd))
    # Style clauses whose quoted names hold a ")".
    cvf = (b'Version 300\nCharset "WindowsLatin1"\nDelimiter ","\nCoordSys Earth Projection 1, 104\n'
           b'Columns 1\n  id Integer\nData\n\nPoint 1 2\n    Symbol (35,255,12,"Wing (dings)",1,0)\n'
           b'Point 3 4\n    Symbol ("pin (red).bmp",0,24,0)\nText\n    "label"\n    0 0 1 1\n'
           b'    Font ("Arial (W1)",1,0,0)\nPoint 5 6\n    Symbol (35,0,12,"open\n')
    with open(os.path.join(corpus, "seed-style-names"), "wb") as f:
        f.write(pack(cvf, b"1\n2\n3\n4\n"))


def main():
    interchange_seeds(sys.argv[1], sys.argv[2])
    fixtures, corpus = sys.argv[1], os.path.join(sys.argv[2], "shapefile")
    os.makedirs(corpus, exist_ok=True)
    for name in ("places", "borders"):
        base = os.path.join(fixtures, "shape", name)
        with open(base + ".shp", "rb") as f:
            shp = f.read()
        with open(base + ".shx", "rb") as f:
            shx = f.read()
        with open(os.path.join(corpus, "seed-" + name), "wb") as f:
            f.write(pack(shp, shx))
    # The places' index cut short, to its header and to half its entries: the records it
    # lost are found by walking the main file.
    with open(os.path.join(fixtures, "shape", "places.shp"), "rb") as f:
        shp = f.read()
    with open(os.path.join(fixtures, "shape", "places.shx"), "rb") as f:
        shx = f.read()
    for name, kept in (("places-index-header", 100), ("places-index-half", 100 + 8 * ((len(shx) - 100) // 16))):
        with open(os.path.join(corpus, "seed-" + name), "wb") as f:
            f.write(pack(shp, shx[:kept]))
    ring = [(0, 0), (1, 0), (1, 1), (0, 0)]
    seeds = {
        "pointz": made(11, [struct.pack("<i4d", 11, 1, 2, 3, -2e39)]),
        # PointZ records of 28 content bytes: X, Y and Z, no M; one in the middle of the
        # file so the record after it must start where the short one ends.
        "pointz-no-m": made(11, [struct.pack("<i3d", 11, 1, 2, 3), struct.pack("<i3d", 11, 4, 5, 6),
                                 struct.pack("<i4d", 11, 7, 8, 9, 10)]),
        "polygonm": made(25, [poly(25, [0], ring), poly(25, [0], ring, m=[1, 2, -5e38, 4])]),
        "polylinez": made(13, [poly(13, [0, 2], ring, z=[1, 2, 3, 4], m=[0, 0, 0, 0])]),
        "multipointz": made(18, [struct.pack("<i4di", 18, 0, 0, 1, 1, 2) + struct.pack("<4d", 0, 0, 1, 1)
                                 + struct.pack("<4d", 0, 1, 0, 1)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(corpus, "seed-" + name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
