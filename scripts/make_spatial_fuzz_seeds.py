#!/usr/bin/env python3
"""Seeds of the object blob and server geometry fuzz targets, written byte by byte from
the layouts (fuzz/corpus/object_blob/, fuzz/corpus/server_geometry/). Run from the
repository's top folder; it rewrites the seed-* files only."""
import os
import struct

def f64(*v): return b"".join(struct.pack("<d", x) for x in v)

def type_byte(t, bounds, tail=b"", angles=None, size=None):
    b = bytearray(bytes([t]) + f64(*bounds))
    b += struct.pack("<HH", *angles) if angles else b""
    if tail:
        b = b.ljust(37, b"\0") + tail
    return bytes(b) + b"\0"

def sections(rings, wide, holes):
    out = b""
    for ring, h in zip(rings, holes):
        out += struct.pack("<I" if wide else "<H", len(ring)) + struct.pack("<H", h)
        out += b"".join(f64(x, y) for x, y in ring)
    return out

square = [(0, 0), (10, 0), (10, 10), (0, 10), (0, 0)]
hole = [(2, 2), (4, 2), (4, 4), (2, 2)]

def poly_type_byte(t, rings, holes):
    head = bytearray(bytes([t]) + f64(0, 0, 10, 10)).ljust(37, b"\0") + f64(5, 5)
    head = head.ljust(69, b"\0") + struct.pack("<H", len(rings))
    return bytes(head) + sections(rings, False, holes) + b"\0"

def extended(t, body):
    b = bytearray(33) + bytes([100]) + bytes(8) + struct.pack("<H", t) + b"\1" + body
    struct.pack_into("<I", b, 34, len(b) - 33)
    struct.pack_into("<I", b, 38, len(b) - 38)
    return bytes(b) + b"\0"

def poly_body(rings, holes):
    return f64(0, 0, 10, 10) + f64(5, 5) + struct.pack("<H", len(rings)) + sections(rings, True, holes)

def multipoint_body(points):
    return f64(0, 0, 10, 10) + f64(5, 5) + struct.pack("<I", len(points)) + b"".join(f64(*p) for p in points)

text = (struct.pack("<H", 450) + f64(12) + f64(20, 5) + bytes(8) + bytes(6) + f64(1, 2, 11, 4) + b"\5" +
        struct.pack("<H", 5) + b"Hello\0" + b"Arial".ljust(32, b"\0") + b"\x0c")
blobs = {
    "point": type_byte(1, (3, 4, 3, 4), f64(3, 4)),
    "line": type_byte(2, (0, 0, 5, 6), f64(0, 0, 5, 6)),
    "arc": type_byte(3, (0, 0, 5, 6), angles=(100, 900)),
    "rect": type_byte(7, (0, 0, 5, 6)),
    "ellipse": type_byte(9, (0, 0, 5, 6)),
    "polyline": poly_type_byte(4, [square, [(20, 20), (30, 35)]], [0, 0]),
    "region-hole": poly_type_byte(5, [square, hole], [1, 0]),
    "ext-region": extended(5, poly_body([square, hole], [1, 0])),
    "ext-multipoint": extended(13, multipoint_body([(1, 2), (3, 4), (5, 6)])),
    "ext-collection": extended(14, f64(0, 0, 30, 35) + b"\1" + multipoint_body([(1, 2)]) + b"\1" +
                               poly_body([[(20, 20), (30, 35)]], [0]) + b"\1" + poly_body([square], [0])),
    "ext-text": extended(6, text),
    "empty": b"\0",
}

def wkb(kind, body, srid=None):
    t = kind | (0x20000000 if srid else 0)
    return b"\1" + struct.pack("<I", t) + (struct.pack("<I", srid) if srid else b"") + body

def ring(r): return struct.pack("<I", len(r)) + b"".join(f64(*p) for p in r)

point = wkb(1, f64(1, 2))
geoms = {
    "point": point,
    "point-srid": wkb(1, f64(-90.5, 45.25), 4326),
    "point-big-endian": b"\0" + struct.pack(">I", 1) + struct.pack(">dd", 1, 2),
    "linestring": wkb(2, ring([(0, 0), (1, 1), (2, 0)])),
    "polygon-hole": wkb(3, struct.pack("<I", 2) + ring(square) + ring(hole), 4269),
    "multipolygon": wkb(6, struct.pack("<I", 2) + wkb(3, struct.pack("<I", 1) + ring(square)) +
                        wkb(3, struct.pack("<I", 1) + ring([(20, 20), (30, 20), (30, 30), (20, 20)]))),
    "multipoint": wkb(4, struct.pack("<I", 2) + point + wkb(1, f64(3, 4))),
    "collection": wkb(7, struct.pack("<I", 2) + point + wkb(2, ring([(0, 0), (5, 5)]))),
    "polygon-z": wkb(0x80000003, struct.pack("<I", 1) + struct.pack("<I", 4) +
                     b"".join(f64(x, y, 7) for x, y in [(0, 0), (1, 0), (1, 1), (0, 0)])),
    "wkt-multipolygon": b"MULTIPOLYGON(((0 0,10 0,10 10,0 10,0 0),(2 2,4 2,4 4,2 2)),((20 20,30 20,30 30,20 20)))",
    "wkt-collection": b"SRID=4326;GEOMETRYCOLLECTION(POINT(1 2),LINESTRING(0 0,3 4),POLYGON EMPTY)",
    "wkt-multipoint": b"MULTIPOINT(1 2,(3 4))",
}

for folder, seeds in (("fuzz/corpus/object_blob", blobs), ("fuzz/corpus/server_geometry", geoms)):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, "seed-" + name), "wb") as f:
            f.write(data)
