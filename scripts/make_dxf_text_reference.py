#!/usr/bin/python3
"""Drawings of turned and justified texts made by ezdxf (Debian python3-ezdxf, the oracle),
and where ezdxf lays each text out.

The script writes, in core/tests/interchange/data/dxf/:

  ezdxf_texts.dxf          TEXT entities at the angles 0, 30, 90, 180, 270 and -45, each
                           angle with several justifications (groups 72 and 73) and
                           heights, and MTEXT entities at the same angles with several
                           attachment points, turned by group 50 or by a direction vector
  ezdxf_texts.ezdxf.csv    one line per text, as ezdxf reads and lays it out:
     kind,text,rotation,height,anchor x,anchor y,baseline x,baseline y,
     then the four corners of the text's box (bottom left, bottom right, top right, top
     left), x and y each

The anchor is the point the text hangs on (the insertion point of a left-aligned TEXT and
of every MTEXT, the alignment point of a justified TEXT); the baseline point is the left
end of the text's baseline. ezdxf lays the boxes out with a monospaced font measured the
way our import measures a text (a box from a third of the cap height below the baseline
to the cap line, each character two thirds of the cap height wide); the script first
checks, with ezdxf's own monospaced font, that its text layout gives the bounding box
ezdxf.bbox reads from the entity itself, so the corners are ezdxf's placement of the
entity and only the widths are ours.

With a build tree (default build/asan) the script also runs the launcher on the drawing
as a user does: it imports ezdxf_texts.dxf and exports the table to DXF again; ezdxf reads
the exported TEXT entities, and the script writes
core/tests/interchange/data/dxf/ezdxf_texts.export.ezdxf.csv (text,rotation,height,
insertion x,insertion y) and fails when a text came back away from its baseline point,
turned or at another height.

The import and export tests read the drawing and compare with these files; no test runs
ezdxf.
Usage: scripts/make_dxf_text_reference.py [BUILD-DIR]
"""
import math
import os
import subprocess
import sys
import tempfile

import ezdxf

ezdxf.options.use_matplotlib = False

from ezdxf import bbox  # noqa: E402
from ezdxf.enums import TextEntityAlignment  # noqa: E402
from ezdxf.tools.fonts import MonospaceFont  # noqa: E402
from ezdxf.tools.text import TextLine, unified_alignment  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "core", "tests", "interchange", "data", "dxf")
DRAWING = os.path.join(DATA, "ezdxf_texts.dxf")

ANGLES = (0, 30, 90, 180, 270, -45)
ALIGNMENTS = ("LEFT", "CENTER", "RIGHT", "MIDDLE", "TOP_LEFT", "MIDDLE_CENTER", "BOTTOM_RIGHT", "TOP_CENTER")
WORDS = ("Ab", "Corvane", "map text", "Lexa", "spatial grid", "x")
ATTACHMENTS = (1, 3, 5, 7, 9)
DESCENT = 1.0 / 3.0  # of the cap height
CHAR_WIDTH = 2.0 / 3.0  # of the cap height
TOLERANCE = 1e-6


def ours(height, width_factor=1.0):
    return MonospaceFont(height, CHAR_WIDTH * width_factor, descender_factor=DESCENT)


def text_alignment(text):
    """(halign, valign) for TextLine: 0..2 and 0 baseline, 1 bottom, 2 middle, 3 top;
    MIDDLE (72 = 4) centres the whole box."""
    h, v = unified_alignment(text)
    return h, v


def mtext_alignment(attachment):
    row, col = divmod(attachment - 1, 3)
    return col, (3, 4, 1)[row]


def corners(text, font, anchor, halign, valign, degrees):
    line = TextLine(text, font)
    if valign == 4:
        # The middle of the box: lay it out from its bottom and move it down by half.
        a = math.radians(degrees)
        up = (-math.sin(a), math.cos(a))
        half = line.height / 2
        shifted = (anchor[0] - up[0] * half, anchor[1] - up[1] * half)
        return line.corner_vertices(shifted, halign, 1, a)
    return line.corner_vertices(anchor, halign, valign, math.radians(degrees))


def check_layout(entity, text, height, anchor, halign, valign, degrees):
    """ezdxf's monospaced layout of the entity against ezdxf.bbox of the entity."""
    font = MonospaceFont(height, entity.dxf.get("width", 1.0) if entity.dxftype() == "TEXT" else 1.0)
    got = corners(text, font, anchor, halign, valign, degrees)
    box = bbox.extents([entity])
    xs = [p.x for p in got]
    ys = [p.y for p in got]
    want = (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y)
    have = (min(xs), min(ys), max(xs), max(ys))
    if max(abs(a - b) for a, b in zip(want, have)) > 1e-3:
        raise SystemExit("layout of %r disagrees with ezdxf.bbox: %r %r" % (text, have, want))


def make_drawing():
    doc = ezdxf.new("R2000")
    doc.header["$EXTMIN"] = (0, 0, 0)
    doc.header["$EXTMAX"] = (400, 400, 0)
    msp = doc.modelspace()
    rows = []
    k = 0
    for i, degrees in enumerate(ANGLES):
        for j, name in enumerate(ALIGNMENTS):
            k += 1
            height = (1.0, 2.5, 4.0)[(i + j) % 3]
            width = 0.8 if (i + j) % 4 == 3 else 1.0
            text = "t%02d %s" % (k, WORDS[(i + j) % len(WORDS)])
            at = (20 + 45 * j, 20 + 60 * i)
            attribs = {"height": height, "rotation": degrees}
            if width != 1.0:
                attribs["width"] = width
            entity = msp.add_text(text, dxfattribs=attribs)
            entity.set_placement(at, align=TextEntityAlignment[name])
            halign, valign = text_alignment(entity)
            check_layout(entity, text, height, at, halign, valign, degrees)
            if name != "LEFT":
                # As CAD programs write a justified text: the insertion point where the
                # baseline starts with the writer's own font (ezdxf's monospaced one),
                # the alignment point where the text hangs.
                theirs = corners(text, MonospaceFont(height, width), at, halign, valign, degrees)
                entity.dxf.insert = theirs[0] + (theirs[3] - theirs[0]) * (DESCENT / (1 + DESCENT))
                entity.dxf.align_point = at
            font = ours(height, width)
            box = corners(text, font, at, halign, valign, degrees)
            base = box[0] + (box[3] - box[0]) * (DESCENT / (1 + DESCENT))
            rows.append(("TEXT", text, degrees, height, at, base, box))
    for i, degrees in enumerate(ANGLES):
        for j, attachment in enumerate(ATTACHMENTS):
            k += 1
            height = (1.5, 3.0)[(i + j) % 2]
            text = ("m%02d_%s" % (k, WORDS[(i + 2 * j) % len(WORDS)])).replace(" ", "_")
            at = (20 + 60 * j, 380 - 50 * i)
            attribs = {"char_height": height, "insert": at, "attachment_point": attachment}
            if j % 2:
                a = math.radians(degrees)
                attribs["text_direction"] = (math.cos(a), math.sin(a), 0)
            else:
                attribs["rotation"] = degrees
            entity = msp.add_mtext(text, dxfattribs=attribs)
            halign, valign = mtext_alignment(attachment)
            check_layout(entity, text, height, at, halign, valign, degrees)
            box = corners(text, ours(height), at, halign, valign, degrees)
            base = box[0] + (box[3] - box[0]) * (DESCENT / (1 + DESCENT))
            rows.append(("MTEXT", text, degrees, height, at, base, box))
    doc.saveas(DRAWING)
    return rows


def read_back(rows):
    """ezdxf's reading of the saved drawing: the texts, angles and anchors it stored."""
    doc = ezdxf.readfile(DRAWING)
    seen = {}
    for e in doc.modelspace().query("TEXT MTEXT"):
        if e.dxftype() == "TEXT":
            placed = e.get_placement()
            seen[e.dxf.text] = (e.dxf.rotation, e.dxf.height, placed[1])
        else:
            seen[e.text] = (e.get_rotation(), e.dxf.char_height, e.dxf.insert)
    for kind, text, degrees, height, at, _, _ in rows:
        rotation, h, point = seen[text]
        turn = (rotation - degrees) % 360
        if min(turn, 360 - turn) > 1e-9 or abs(h - height) > 1e-12 or abs(point.x - at[0]) + abs(point.y - at[1]) > 1e-12:
            raise SystemExit("ezdxf reads %s %r back differently" % (kind, text))


def write_reference(rows):
    lines = []
    for kind, text, degrees, height, at, base, box in rows:
        values = [degrees, height, at[0], at[1], base.x, base.y]
        for p in box:
            values += [p.x, p.y]
        lines.append("%s,%s,%s" % (kind, text, ",".join("%.10g" % v for v in values)))
    with open(os.path.join(DATA, "ezdxf_texts.ezdxf.csv"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def round_trip(build, rows):
    launcher = os.path.join(build, "bin", "zodavozi")
    if not os.path.exists(launcher):
        print("no launcher in", build, "- the export reference is left as it is")
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        statements = ('Import "%s" Type "DXF" Into "t.tab"\n'
                      'Open Table "t.tab" As t\n'
                      'Export t Into "back.dxf" Type "DXF"\n' % DRAWING)
        subprocess.run([launcher], input=statements.encode(), check=True, cwd=tmp)
        doc = ezdxf.readfile(os.path.join(tmp, "back.dxf"))
        got = {}
        for e in doc.modelspace().query("TEXT"):
            got[e.dxf.text] = (e.dxf.rotation, e.dxf.height, e.dxf.insert)
    lines = []
    worst = 0.0
    for kind, text, degrees, height, at, base, box in rows:
        if text not in got:
            raise SystemExit("the export lost %r" % text)
        rotation, h, insert = got[text]
        lines.append("%s,%s" % (text, ",".join("%.10g" % v for v in (rotation, h, insert.x, insert.y))))
        turn = (rotation - degrees) % 360
        off = math.hypot(insert.x - base.x, insert.y - base.y)
        worst = max(worst, off)
        if min(turn, 360 - turn) > 1e-6 or abs(h - height) > 1e-4 or off > 1e-4:
            print("%s %r: back at (%.6f, %.6f) turned %.6f height %.6f; was at (%.6f, %.6f) turned %s height %s"
                  % (kind, text, insert.x, insert.y, rotation, h, base.x, base.y, degrees, height))
            worst = float("inf")
    with open(os.path.join(DATA, "ezdxf_texts.export.ezdxf.csv"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print("export: %d texts, farthest %.3g from where they were" % (len(lines), worst))
    return 0 if worst <= 1e-4 else 1


def main():
    build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "asan")
    rows = make_drawing()
    read_back(rows)
    write_reference(rows)
    print(len(rows), "texts")
    return round_trip(build, rows)


if __name__ == "__main__":
    sys.exit(main())
