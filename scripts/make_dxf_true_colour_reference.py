#!/usr/bin/env python3
"""A small drawing of entities coloured by true colour (group 420) and what GDAL/OGR
(Debian gdal-bin, ogrinfo as the oracle) reads as their colours.

Writes core/tests/interchange/data/dxf/true_colours.dxf (hand-made here: a true colour
beside a colour number on either side of it, a colour number alone, a layer with a true
colour, a point, a solid, a text, a lightweight polyline, and a by-block line in a block
inserted with a true colour) and true_colours.gdal.txt, one line per feature:

  feature|#rrggbb

the pen colour OGR gives (the brush colour for a filled entity, the label colour for a text).
No test runs GDAL.
Usage: scripts/make_dxf_true_colour_reference.py
"""
import os
import re
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "core", "tests", "interchange", "data", "dxf")


def g(code, value):
    return "%3d\n%s\n" % (code, value)


def line(layer, y, *colour):
    return g(0, "LINE") + g(8, layer) + "".join(colour) + g(10, 0.0) + g(20, y) + g(11, 10.0) + g(21, y)


def drawing():
    s = g(0, "SECTION") + g(2, "TABLES") + g(0, "TABLE") + g(2, "LAYER") + g(70, 2)
    s += g(0, "LAYER") + g(2, "0") + g(70, 0) + g(62, 7) + g(6, "CONTINUOUS")
    s += g(0, "LAYER") + g(2, "TEAL") + g(70, 0) + g(62, 4) + g(420, 0x008080) + g(6, "CONTINUOUS")
    s += g(0, "ENDTAB") + g(0, "ENDSEC")
    s += g(0, "SECTION") + g(2, "BLOCKS")
    s += g(0, "BLOCK") + g(8, "0") + g(2, "MARK") + g(70, 0) + g(10, 0.0) + g(20, 0.0)
    s += line("0", 0.0, g(62, 0))
    s += g(0, "ENDBLK") + g(8, "0")
    s += g(0, "ENDSEC")
    s += g(0, "SECTION") + g(2, "ENTITIES")
    s += line("0", 0.0, g(62, 1), g(420, 0x123456))   # the true colour wins over red
    s += line("0", 1.0, g(62, 3))                       # green by its number
    s += line("0", 2.0, g(420, 0xFF8000), g(62, 5))   # wins when it comes first too
    s += line("TEAL", 3.0)                              # the layer's true colour
    s += g(0, "POINT") + g(8, "0") + g(420, 0xA0B0C0) + g(10, 5.0) + g(20, 5.0)
    s += (g(0, "SOLID") + g(8, "0") + g(420, 0x804020) + g(10, 0.0) + g(20, 6.0) + g(11, 4.0) + g(21, 6.0)
          + g(12, 0.0) + g(22, 8.0) + g(13, 4.0) + g(23, 8.0))
    s += (g(0, "LWPOLYLINE") + g(8, "TEAL") + g(62, 256) + g(420, 0x0A0B0C) + g(90, 3) + g(70, 0)
          + g(10, 0.0) + g(20, 9.0) + g(10, 5.0) + g(20, 9.0) + g(10, 5.0) + g(20, 12.0))
    s += (g(0, "TEXT") + g(8, "0") + g(62, 1) + g(420, 0x3366CC) + g(10, 1.0) + g(20, 14.0) + g(40, 1.0)
          + g(1, "True"))
    s += (g(0, "INSERT") + g(8, "0") + g(62, 2) + g(420, 0x5A6B7C) + g(2, "MARK") + g(10, 0.0)
          + g(20, 20.0))
    s += g(0, "ENDSEC") + g(0, "EOF")
    return s


def main():
    path = os.path.join(DATA, "true_colours.dxf")
    with open(path, "w", newline="\n") as f:
        f.write(drawing())
    env = dict(os.environ, DXF_INLINE_BLOCKS="TRUE")
    out = subprocess.run(["ogrinfo", "-q", path, "entities"], capture_output=True, text=True,
                         check=True, env=env).stdout
    lines = []
    feature = None
    for text in out.splitlines():
        m = re.match(r"OGRFeature\(entities\):(\d+)", text)
        if m:
            feature = int(m.group(1))
            continue
        m = re.match(r"\s*Style = (.*)", text)
        if m and feature is not None:
            c = re.search(r"(?:PEN|BRUSH|LABEL)\([^)]*?\b(?:c|fc):(#[0-9a-fA-F]{6})", m.group(1))
            lines.append("%d|%s" % (feature, c.group(1).lower() if c else "?"))
    with open(os.path.join(DATA, "true_colours.gdal.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
